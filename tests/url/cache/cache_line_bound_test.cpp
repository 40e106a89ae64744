/*
 * Loads a gzipped cache file whose only family line is exactly 64 KiB long, then one a byte
 * longer, and checks both the load's outcome and whether the family can be found afterwards.
 */
#include <gmock/gmock.h>

#include "kwb/io/replacing_file.hpp"
#include "standins/common/gzip.hpp"
#include "tests/support/temp_folder.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/cache_file.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kFieldBytes = 13;  // all of "0 0 <key> 1 5, 600" but the key

// `length` must be at least 13, as the unsigned subtraction would wrap below that; a line of
// 65,536 bytes gets a key of 65,523.
std::string KeyOfLine(size_t length) { return std::string(length - kFieldBytes, 'k'); }
std::string FamilyLineOf(size_t length) { return "0 0 " + KeyOfLine(length) + " 1 5, 600"; }

TEST(CacheLineBound, ReadsALineOf64KiBAndNoLonger) {
    const test::TempFolder folder;
    const std::string path = folder.Path("urls.cache");
    const struct {
        size_t length;
        bool loads;
    } cases[] = {{64 * 1024, true}, {64 * 1024 + 1, false}};
    for (const auto& c : cases) {
        // The newline is added outside `c.length`, so the bound tested counts the line without its
        // end.
        kwb::WriteWholeFile(path, "2,01.01.02,then,42,\n" + standin::Gzip(FamilyLineOf(c.length) + "\n"));
        CStatsCollector stats;
        CWebSecCache cache({.maxEntries = 10}, stats);
        std::string outcome = "ok";
        try {
            LoadCache(cache, path, [](std::string) {});
        } catch (const CWebSecCacheException& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.loads ? "ok" : "CWebSecCache::Load() - Unable to load cache because Inflate failed")
            << c.length;
        EXPECT_EQ(cache.Find(KeyOfLine(c.length)) != nullptr, c.loads) << c.length;
    }
}

}  // namespace
}  // namespace VORNSDK

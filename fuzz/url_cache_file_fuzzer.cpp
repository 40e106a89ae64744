#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/cache_file.hpp"
#include "url/cache/cache_lines.hpp"

using namespace VORNSDK;

namespace {

void LoadAsFile(std::string_view content) try {
    kwb::CFile file;
    const kwb::CFileRemover temporary(file.CreateTemp({.directory = kwb::GetTempPathString(), .prefix = "fuzz"}));
    file.Write(content);
    file.Close();
    static CStatsCollector stats;
    CWebSecCache cache({.maxEntries = 4}, stats);
    LoadCache(cache, temporary.Path(), [](const std::string&) {});
} catch (const CWebSecCacheException&) {
}

// Whatever has been loaded can be saved, and loads back as the same.
void CheckRoundTrip(const ParentRef& parent) {
    const std::string saved = Serialize(*parent, std::nullopt);
    std::string savedAgain;
    CacheLineReader(CacheFormat::Normal, [&](const ParentRef& loaded) {
        savedAgain += Serialize(*loaded, std::nullopt);
    }).LoadChunk(saved);
    if (savedAgain != saved) std::abort();
}

void LoadAsLines(std::string_view lines, CacheFormat format) {
    std::vector<ParentRef> parents;
    try {
        CacheLineReader(format, [&](const ParentRef& parent) { parents.push_back(parent); }).LoadChunk(lines);
    } catch (const CWebSecCacheException&) {
    }
    for (const ParentRef& parent : parents) CheckRoundTrip(parent);
}

}  // namespace

// Few mutations survive the compression, so the input is also tried as the text inside.
void Fuzz(std::string_view input) {
    LoadAsFile(input);
    LoadAsLines(input, CacheFormat::Normal);
    LoadAsLines(input, CacheFormat::PreloadedPlain);
}

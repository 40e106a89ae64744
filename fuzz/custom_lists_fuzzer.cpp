/*
 * Reads the input's lines first as a custom URL list and then, in both modes, as an index of list
 * files. The list goes through an editor into a map, which the cache then serves to lookups of the
 * same lines. The index must not yield a file name that leads out of its folder.
 */
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/net/url_parser.hpp"
#include "kwb/text/tokenizers.hpp"
#include "url/custom/custom_cache.hpp"
#include "url/custom/list_editor.hpp"
#include "url/custom/list_index.hpp"

using namespace VORNSDK;

namespace {

// Odd ids pass and even ones fail, so that a list can reach both outcomes.
struct OddIds final : ICategoryValidator {
    bool IsValid(CategoryId id, ListSide) const override { return id % 2 == 1; }
};

void ReadAsList(const std::vector<std::string>& lines) {
    static const CEffectiveTldService tlds("com\n*.uk\n");
    static CStatsCollector stats;
    CustomCategoriesConfig config;
    // Small enough for a short list to exceed it.
    config.cacheMaxEntries = 8;
    CWebSecCustomCache cache(config, stats);

    const auto map = cache.CreateNewMap();
    const OddIds validator;
    ListEditor editor(*map, {validator, ListSide::SystemWide}, tlds);
    for (const std::string& line : lines) {
        const size_t count = map->Count();
        // A line for which the editor returns true must leave the number of entries as it was.
        if (editor.ProcessUrlLine(line) && map->Count() != count) std::abort();
    }
    map->Dump();
    cache.SetMap(map);
    for (const std::string& line : lines) {
        // Caught for each line, so that one malformed URL does not end the lookups.
        try {
            cache.Lookup(SplitListLine(line).target, tlds);
        } catch (const kwb::CUrlException&) {
        }
    }
}

// Whatever the server writes, a list's name must stay inside the folder.
void ReadAsIndex(const std::vector<std::string>& lines, UrlFilesMode mode) {
    const auto files = ParseListIndex(lines, "http://lists.test/", mode);
    if (!files) return;
    for (const ListFileReference& file : *files) {
        // A slash would name another directory, a zero byte would cut the name short in a system
        // call, and ".." is the parent.
        if (kwb::Contains(file.name, '/') || kwb::Contains(file.name, '\0') || file.name == "..") std::abort();
    }
}

}  // namespace

void Fuzz(std::string_view input) {
    std::vector<std::string> lines;
    kwb::CStrTok text(input, "\n");
    while (const auto line = text.Next()) lines.emplace_back(*line);
    ReadAsList(lines);
    ReadAsIndex(lines, UrlFilesMode::Snapshot);
    ReadAsIndex(lines, UrlFilesMode::Delta);
}

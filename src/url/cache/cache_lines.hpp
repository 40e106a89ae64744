#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "url/model/url_parent.hpp"

// The text inside a cache file. A family is its parent's line, then a line for each child and for each rule:
//
//     <rules> <children> <key> <n> <id,id,> <pending> <deleted> <expiry> <later limit> <refresh value>
//     <key> <n> <id,id,> <pending> <deleted>
//     <type> <n> <id,id,> <pattern>[ <text>]
//
// In the preloaded formats a time to live stands in the place of a parent's last three numbers. A blank, a line feed
// and an ESC within a key, pattern or text are written as ESC and "s", "n" or "e"; backslashes belong to patterns.
namespace VORNSDK {

enum class CacheFormat {
    Preloaded = 0,
    Normal = 1,
    PreloadedPlain = 2,  // Only ever read. Its gzip header is not masked.
};

inline constexpr size_t kMaxCacheLineLength = 65536;

// Hands `write` the text of a family in pieces of whole lines, in the preloaded format when a time to live is given; or
// nothing, and returns false, for a family that could not be read back: one with a line too long, or with children too
// many to hold with their keys whole. The text of a family whose children the Center names below a long key may be
// thousands of times what the family takes in memory, so a long one is never held whole.
bool WriteFamily(const CUrlCatParent& parent, std::optional<int32_t> preloadedTtl,
                 const std::function<void(std::string_view)>& write);
// The lines of WriteFamily in one text.
std::string Serialize(const CUrlCatParent& parent, std::optional<int32_t> preloadedTtl);

// Builds the families of a text that arrives in pieces.
class CacheLineReader {
public:
    using Sink = std::function<void(const ParentRef&)>;

    CacheLineReader(CacheFormat format, Sink sink) : format_(format), sink_(std::move(sink)) {}

    // Passes on each family as its last line ends. A family past the bounds of one that the Center sends
    // (kMaxFamilyRules, kMaxFamilyRuleBytes) is passed on as its parent alone, as one from the Center would be kept,
    // and the host's log hears of it, as it does of rules left out for what their patterns take compiled. Throws
    // CWebSecCacheException for a bad or overlong line.
    void LoadChunk(std::string_view text);

private:
    class Tokens;

    struct Family {
        std::string key;
        Categories categories;
        RecordFlags flags;
        Validity validity;
        std::optional<CUrlCatChildren::Builder> children;
        std::shared_ptr<CPCRERuleInstance> rules;
        int32_t childrenToCome = 0;
        int32_t rulesToCome = 0;
        uint64_t ruleBytes = 0;     // What its rules take compiled.
        int32_t rulesTooLarge = 0;  // left out for what their patterns take compiled
        bool isPastBounds = false;
    };

    void LoadLine(std::string_view line);
    void ReadParent(Tokens& tokens);
    void ReadChild(Tokens& tokens);
    void ReadRule(Tokens& tokens);
    void LeaveMembersOut();
    ParentRef TakeFamily();

    const CacheFormat format_;
    const Sink sink_;
    std::string line_;
    Family family_;
};

}  // namespace VORNSDK

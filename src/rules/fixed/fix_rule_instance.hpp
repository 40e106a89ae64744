#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rules/fixed/fix_rule_set.hpp"
#include "rules/meta/second_engine_instance.hpp"

namespace VORNSDK {

struct CRuleMatch {
    const CRuleInfo* rule;
    std::string captured;  // empty unless it is a fetch rule
};

// Searches one message with one set of fixed strings; without a set it matches nothing. Used by one thread.
// The chunks form one stream: below the scan limit, the results do not depend on where it was cut.
class CFixRuleInstance {
public:
    // The key is the rule's position in decimal followed by the captured text, so "10" comes before "2".
    using MatchMap = std::map<std::string, CRuleMatch>;

    CFixRuleInstance(std::shared_ptr<const CFixRuleInstanceSettings> settings, CSecondEngineInstance& hits);
    CFixRuleInstance(CFixRuleInstance&&) noexcept;
    ~CFixRuleInstance();

    // Reports each rule that occurs to the second engine. The chunk that crosses the scan limit is searched whole.
    void Feed(std::string_view chunk);

    // Adds what was found since the last call to Matches(), except captures that have not ended. Feeding may go on.
    void Finish();

    const MatchMap& Matches() const { return matches_; }

private:
    class Searcher;

    struct Occurrence {
        uint32_t index;
        std::string captured;
    };

    // `rest` is what follows the pattern in the current chunk.
    void OnMatch(uint32_t index, std::string_view rest);
    // Continues the capture, if the rule has one, and files the occurrence as open or finished.
    void Capture(Occurrence occurrence, std::string_view text);

    std::shared_ptr<const CFixRuleInstanceSettings> settings_;
    CSecondEngineInstance& hits_;
    uint64_t bytesFed_ = 0;
    std::unique_ptr<Searcher> searcher_;               // none without a set
    std::unordered_map<uint32_t, uint64_t> lastEnds_;  // per rule, the stream offset where it was last taken
    std::vector<Occurrence> open_;
    std::vector<Occurrence> finished_;
    MatchMap matches_;
};

}  // namespace VORNSDK

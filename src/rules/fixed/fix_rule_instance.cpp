/*
 * Runs the chunks of one message through a compiled pattern set. Feed first continues the captures
 * left open by earlier chunks, then searches; a match comes back through OnMatch, which reports
 * the rule and starts its capture. Finish moves ended captures into the map that Matches shows.
 */
#include "rules/fixed/fix_rule_instance.hpp"

#include <algorithm>

namespace VORNSDK {
namespace {

// A fetch rule that recurs with no more than this many bytes in between starts no second capture.
constexpr size_t kRepeatGap = 4;

}  // namespace

// Follows the chunks as one stream, so that a pattern may begin in one chunk and end in a later one.
class CFixRuleInstance::Searcher final : private kwb::CFgrepStream {
public:
    explicit Searcher(const kwb::CFgrepCompiler& patterns) : CFgrepStream(patterns) {}

    // The owner is passed anew for each chunk, because the instance may have been moved since the
    // last one.
    void Run(CFixRuleInstance& owner, std::string_view chunk) {
        owner_ = &owner;
        chunk_ = chunk;
        Search(chunk);
    }

private:
    void OnMatch(uint32_t patternIndex, size_t end) override { owner_->OnMatch(patternIndex, chunk_.substr(end)); }

    CFixRuleInstance* owner_ = nullptr;
    std::string_view chunk_;
};

CFixRuleInstance::CFixRuleInstance(std::shared_ptr<const CFixRuleInstanceSettings> settings,
                                   CSecondEngineInstance& hits)
    : settings_(std::move(settings)),
      hits_(hits),
      searcher_(settings_ ? std::make_unique<Searcher>(settings_->Patterns()) : nullptr) {}

CFixRuleInstance::CFixRuleInstance(CFixRuleInstance&&) noexcept = default;
CFixRuleInstance::~CFixRuleInstance() = default;

void CFixRuleInstance::Feed(std::string_view chunk) {
    if (!settings_ || chunk.empty()) return;
    const uint32_t maxScan = settings_->MaxScan();
    if (settings_->Patterns().Longest() == 0 ||
        (maxScan != CFixRuleInstanceSettings::kNoScanLimit && bytesFed_ > maxScan))
        return;
    // This must precede the search: OnMatch counts back from it. With 100 bytes fed before, a
    // chunk of 50 and 20 left after the pattern, the match ends at 130.
    bytesFed_ += chunk.size();

    // Open captures go before the search, since those that the search opens have already taken
    // their part of this chunk. The list is swapped out because Capture may append to open_.
    for (Occurrence& occurrence : std::exchange(open_, {})) Capture(std::move(occurrence), chunk);
    searcher_->Run(*this, chunk);
}

void CFixRuleInstance::OnMatch(uint32_t index, std::string_view rest) {
    const CRuleInfo& rule = settings_->Rules()[index];
    const uint64_t end = bytesFed_ - rest.size();
    const auto [last, isFirst] = lastEnds_.try_emplace(index, end);
    if (isFirst) {
        // A rule without a capture counts once per message. For a fetch rule with a pattern of 5
        // bytes last taken at offset 100, a match ending at 109 is dropped and one at 110 is
        // taken. Dropped matches do not move the offset.
        hits_.AddMatch(rule);
    } else if (!rule.capture || end - last->second <= rule.pattern.size() + kRepeatGap) {
        return;
    }
    last->second = end;
    Capture({index, {}}, rest);
}

void CFixRuleInstance::Capture(Occurrence occurrence, std::string_view text) {
    bool ended = true;
    if (const auto& limits = settings_->Rules()[occurrence.index].capture) {
        // An open capture is shorter than its limit, so room is at least 1. With a limit of 10 and
        // 7 bytes held, a chunk of 5 gives 3 more and ends the capture.
        const size_t room = static_cast<size_t>(std::max(limits->maxLength, 1)) - occurrence.captured.size();
        text = text.substr(0, room);
        const size_t stop = limits->stopCharacter ? text.find(*limits->stopCharacter) : std::string_view::npos;
        occurrence.captured += text.substr(0, stop);
        ended = stop != std::string_view::npos || text.size() == room;
    }
    (ended ? finished_ : open_).push_back(std::move(occurrence));
}

void CFixRuleInstance::Finish() {
    for (Occurrence& occurrence : finished_) {
        // The same rule with the same captured text lands on the same key, so repeats leave one
        // entry. Its rule pointer leads into settings_ and is valid only while that set lives.
        CRuleMatch& match = matches_[std::to_string(occurrence.index) + occurrence.captured];
        match = {&settings_->Rules()[occurrence.index], std::move(occurrence.captured)};
    }
    finished_.clear();
}

}  // namespace VORNSDK

#include "rules/fixed/fix_rule_instance.hpp"

#include <algorithm>

namespace VORNSDK {
namespace {

// A fetch rule that recurs with no more than this many bytes in between starts no second capture.
constexpr size_t kRepeatGap = 4;

}  // namespace

// Finds the patterns that end in one chunk, each once and in order. Those that end in its first `overlap` bytes may
// have begun earlier, so they are taken from the tail joined with these bytes, and all others from the chunk in place.
class CFixRuleInstance::Searcher final : private kwb::CFgrep {
public:
    Searcher(CFixRuleInstance& owner, std::string_view chunk)
        : CFgrep(owner.settings_->Patterns()), owner_(owner), chunk_(chunk) {}

    void Run(std::string& tail, size_t overlap) {
        carried_ = tail.size();
        ignoredEnds_ = carried_;
        tail += chunk_.substr(0, overlap);
        Search(tail);
        if (chunk_.size() <= overlap) {
            tail.erase(0, tail.size() - std::min(tail.size(), overlap));
            return;
        }
        carried_ = 0;
        ignoredEnds_ = overlap;
        Search(chunk_);
        tail = chunk_.substr(chunk_.size() - overlap);
    }

private:
    void OnMatch(uint32_t patternIndex, size_t length, size_t offset) override {
        const size_t end = offset + length;
        if (end > ignoredEnds_) owner_.OnMatch(patternIndex, chunk_.substr(end - carried_));
    }

    CFixRuleInstance& owner_;
    std::string_view chunk_;
    size_t carried_ = 0;      // how many bytes of the searched buffer precede the chunk
    size_t ignoredEnds_ = 0;  // matches that end within this many bytes of it were taken before
};

void CFixRuleInstance::Feed(std::string_view chunk) {
    if (!settings_ || chunk.empty()) return;
    const size_t longest = settings_->Patterns().Longest();
    const uint32_t maxScan = settings_->MaxScan();
    if (longest == 0 || (maxScan != CFixRuleInstanceSettings::kNoScanLimit && bytesFed_ > maxScan)) return;
    bytesFed_ += chunk.size();

    for (Occurrence& occurrence : std::exchange(open_, {})) Capture(std::move(occurrence), chunk);
    Searcher(*this, chunk).Run(tail_, longest - 1);
}

void CFixRuleInstance::OnMatch(uint32_t index, std::string_view rest) {
    const CRuleInfo& rule = settings_->Rules()[index];
    const uint64_t end = bytesFed_ - rest.size();
    const auto [last, isFirst] = lastEnds_.try_emplace(index, end);
    if (isFirst) {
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
        CRuleMatch& match = matches_[std::to_string(occurrence.index) + occurrence.captured];
        match = {&settings_->Rules()[occurrence.index], std::move(occurrence.captured)};
    }
    finished_.clear();
}

}  // namespace VORNSDK

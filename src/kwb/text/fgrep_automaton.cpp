#include "kwb/text/fgrep_automaton.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "kwb/base/ascii.hpp"

namespace kwb {

// Sorted patterns that share a prefix are neighbours, so a state is a range of them, and its children split the range.
class FgrepAutomaton::Builder {
public:
    Builder(FgrepAutomaton& automaton, std::span<const std::string_view> patterns) : automaton_(automaton) {
        patterns_.reserve(patterns.size());
        for (const std::string_view pattern : patterns) {
            patterns_.push_back({ToLower(pattern), static_cast<uint32_t>(patterns_.size())});
        }
        std::ranges::sort(patterns_);
    }

    void Build(size_t tableEntries) {
        AssignClasses();
        Allocate(tableEntries);
        AddState({.begin = 0, .end = static_cast<uint32_t>(patterns_.size()), .depth = 0}, 0, 0);
        for (uint32_t state = 0; state < ranges_.size(); ++state) {
            AddChildren(state);
            if (state < automaton_.rowCount_) FillRow(state);
        }
        automaton_.states_.push_back({.firstChild = StateCount(), .fallback = 0, .hit = {}});
    }

private:
    struct Pattern {
        std::string text;
        uint32_t index;

        auto operator<=>(const Pattern&) const = default;
    };

    struct Range {
        uint32_t begin;
        uint32_t end;
        uint32_t depth;
    };

    uint32_t StateCount() const { return static_cast<uint32_t>(ranges_.size()); }

    // Frequent bytes get neighbouring classes, and with them the same cache line in every row.
    void AssignClasses() {
        std::array<size_t, 256> uses{};
        for (const Pattern& pattern : patterns_) {
            for (const uint8_t byte : pattern.text) ++uses[byte];
        }
        while (true) {
            const auto most = std::ranges::max_element(uses);
            if (*most == 0) return;
            *most = 0;
            const auto byte = static_cast<uint8_t>(most - uses.begin());
            const auto upper = static_cast<uint8_t>(ToUpper(static_cast<char>(byte)));
            automaton_.classOf_[byte] = automaton_.classOf_[upper] = static_cast<uint8_t>(automaton_.classCount_++);
        }
    }

    void Allocate(size_t tableEntries) {
        size_t stateCount = 1;
        std::string_view previous;
        for (const Pattern& pattern : patterns_) {
            stateCount += static_cast<size_t>(pattern.text.end() - std::ranges::mismatch(pattern.text, previous).in1);
            previous = pattern.text;
        }
        automaton_.rowCount_ =
            static_cast<uint32_t>(std::clamp<size_t>(tableEntries / automaton_.classCount_, 1, stateCount));
        automaton_.rows_.resize(size_t{automaton_.rowCount_} * automaton_.classCount_);
        automaton_.states_.reserve(stateCount + 1);
        automaton_.labels_.reserve(stateCount);
        ranges_.reserve(stateCount);
    }

    void AddState(Range range, uint8_t label, uint32_t fallback) {
        const auto endsHere = [&] {
            return range.begin < range.end && patterns_[range.begin].text.size() == range.depth;
        };

        State state{.firstChild = 0, .fallback = fallback, .hit = {}};
        if (endsHere()) {
            state.hit = {.patternIndex = patterns_[range.begin].index, .length = range.depth};
        } else if (range.depth > 0) {
            state.hit = automaton_.states_[fallback].hit;
        }
        while (endsHere()) ++range.begin;

        automaton_.states_.push_back(state);
        automaton_.labels_.push_back(label);
        ranges_.push_back(range);
    }

    void AddChildren(uint32_t parent) {
        automaton_.states_[parent].firstChild = StateCount();
        const Range range = ranges_[parent];
        for (uint32_t begin = range.begin, end = begin; begin < range.end; begin = end) {
            const char byte = patterns_[begin].text[range.depth];
            while (end < range.end && patterns_[end].text[range.depth] == byte) ++end;
            const uint8_t label = automaton_.classOf_[static_cast<uint8_t>(byte)];
            AddState({.begin = begin, .end = end, .depth = range.depth + 1}, label, FallbackOfChild(parent, label));
        }
    }

    // The parent's fallback is nearer to the root, so its transitions are complete.
    uint32_t FallbackOfChild(uint32_t parent, uint8_t label) const {
        if (parent == 0) return 0;
        return automaton_.StateAt(automaton_.StepFromState(automaton_.states_[parent].fallback, label));
    }

    void FillRow(uint32_t state) {
        const uint32_t width = automaton_.classCount_;
        const State& own = automaton_.states_[state];
        Place* const row = &automaton_.rows_[state * width];
        if (state != 0) std::copy_n(&automaton_.rows_[own.fallback * width], width, row);
        for (uint32_t child = own.firstChild; child < StateCount(); ++child) {
            row[automaton_.labels_[child]] = automaton_.PlaceOf(child);
        }
    }

    FgrepAutomaton& automaton_;
    std::vector<Pattern> patterns_;
    std::vector<Range> ranges_;  // for each state, the patterns that go on beyond it
};

FgrepAutomaton::FgrepAutomaton(std::span<const std::string_view> patterns, size_t tableEntries) {
    Builder(*this, patterns).Build(tableEntries);
}

FgrepAutomaton::Place FgrepAutomaton::PlaceOf(uint32_t state) const {
    return (state < rowCount_ ? state * classCount_ : state | kHasNoRow) | (states_[state].hit.length ? kHasHit : 0);
}

FgrepAutomaton::Place FgrepAutomaton::StepFromState(uint32_t state, uint8_t byteClass) const {
    for (; state >= rowCount_; state = states_[state].fallback) {
        for (uint32_t child = states_[state].firstChild; child < states_[state + 1].firstChild; ++child) {
            if (labels_[child] == byteClass) return PlaceOf(child);
        }
    }
    return rows_[state * classCount_ + byteClass];
}

inline FgrepAutomaton::Place FgrepAutomaton::Step(Place place, char byte) const {
    const uint8_t byteClass = classOf_[static_cast<uint8_t>(byte)];
    if (place & kHasNoRow) [[unlikely]]
        return StepFromState(place & kIndexMask, byteClass);
    return rows_[(place & kIndexMask) + byteClass];
}

// Each step waits for the load of the one before, so the block is cut into lanes that are walked side by side. A lane
// starts at the root, which is a guess. It is then walked again from where the lane before it really ended, until the
// two walks meet: within a few bytes as a rule, and always within the length of a pattern.
FgrepAutomaton::Place FgrepAutomaton::Walk(std::string_view block, Place start, Place* places) const {
    constexpr size_t kLanes = 8;
    const size_t laneLength = block.size() / kLanes;

    std::array<Place, kLanes> lanes{start};
    for (size_t i = 0; i < laneLength; ++i) {
#pragma GCC unroll kLanes
        for (size_t lane = 0; lane < kLanes; ++lane) {
            const size_t at = lane * laneLength + i;
            places[at] = lanes[lane] = Step(lanes[lane], block[at]);
        }
    }

    for (size_t laneStart = laneLength; laneStart < kLanes * laneLength; laneStart += laneLength) {
        for (size_t at = laneStart; at < laneStart + laneLength; ++at) {
            const Place place = Step(places[at - 1], block[at]);
            if (std::exchange(places[at], place) == place) break;
        }
    }

    Place place = laneLength > 0 ? places[kLanes * laneLength - 1] : start;
    for (size_t at = kLanes * laneLength; at < block.size(); ++at) places[at] = place = Step(place, block[at]);
    return place;
}

}  // namespace kwb

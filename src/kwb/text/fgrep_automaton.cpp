#include "kwb/text/fgrep_automaton.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "kwb/base/ascii.hpp"

namespace kwb {

FgrepAutomaton::Lines::Lines(std::string_view text) : text_(text) {
    if (text.size() >= std::numeric_limits<uint32_t>::max()) throw std::length_error("pattern text too long");
    starts_.push_back(0);
    for (size_t at = 0; at < text.size();) {
        const size_t lineFeed = std::min(text.find('\n', at), text.size());
        starts_.push_back(static_cast<uint32_t>(lineFeed + 1));
        at = lineFeed + 1;
    }
    if (text.empty()) starts_.push_back(1);
}

// Sorted patterns that share a prefix are neighbours, so a state is a range of them, and its children split the range.
// The patterns are folded to lower case into one text, which is then sorted; a range is needed only until the children
// of its state are made, which is in the order of the states.
template <class Patterns>
class FgrepAutomaton::Builder {
public:
    Builder(FgrepAutomaton& automaton, const Patterns& patterns) : automaton_(automaton) {
        Fold(patterns);
        Sort();
    }

    void Build(size_t tableEntries) {
        AssignClasses();
        Allocate(tableEntries);
        AddState({.begin = 0, .end = static_cast<uint32_t>(order_.size()), .depth = 0}, 0, 0);
        for (uint32_t state = 0; state < StateCount(); ++state) {
            const Range range = ranges_.front();
            ranges_.pop_front();
            AddChildren(state, range);
            if (state < automaton_.rowCount_) FillRow(state);
        }
        automaton_.states_.push_back({.firstChild = StateCount(), .fallback = 0});
    }

private:
    struct Range {
        uint32_t begin;
        uint32_t end;
        uint32_t depth;
    };

    void Fold(const Patterns& patterns) {
        size_t size = 0;
        for (size_t index = 0; index < patterns.size(); ++index) size += patterns[index].size();
        if (size >= std::numeric_limits<uint32_t>::max()) throw std::length_error("patterns too long");
        folded_.resize(size);
        starts_.resize(patterns.size() + 1);
        char* out = folded_.data();
        for (size_t index = 0; index < patterns.size(); ++index) {
            starts_[index] = static_cast<uint32_t>(out - folded_.data());
            out = std::ranges::transform(patterns[index], out, [](char byte) { return ToLower(byte); }).out;
        }
        starts_.back() = static_cast<uint32_t>(size);
    }

    // Most patterns differ in their first bytes, so these are compared first, where they lie side by side.
    void Sort() {
        struct Keyed {
            uint32_t head;  // the first four bytes, big-endian, with zeros after a shorter pattern
            uint32_t index;
        };
        std::vector<Keyed> keyed(starts_.size() - 1);
        for (uint32_t index = 0; index < keyed.size(); ++index) {
            const std::string_view pattern = Folded(index);
            uint32_t head = 0;
            for (size_t at = 0; at < 4; ++at) head = head << 8 | (at < pattern.size() ? uint8_t(pattern[at]) : 0U);
            keyed[index] = {.head = head, .index = index};
        }
        std::ranges::sort(keyed, [&](const Keyed& left, const Keyed& right) {
            if (left.head != right.head) return left.head < right.head;
            const int order = Folded(left.index).compare(Folded(right.index));
            return order != 0 ? order < 0 : left.index < right.index;
        });
        order_.resize(keyed.size());
        std::ranges::transform(keyed, order_.begin(), &Keyed::index);
        PutInOrder();
    }

    // The states are made level by level, each going over its patterns in their order: in this order in memory too.
    void PutInOrder() {
        std::string sorted(folded_.size(), '\0');
        std::vector<uint32_t> starts(starts_.size());
        char* out = sorted.data();
        for (uint32_t rank = 0; rank < order_.size(); ++rank) {
            starts[rank] = static_cast<uint32_t>(out - sorted.data());
            out = std::ranges::copy(Folded(order_[rank]), out).out;
        }
        starts.back() = static_cast<uint32_t>(sorted.size());
        folded_ = std::move(sorted);
        starts_ = std::move(starts);
    }

    static size_t CommonPrefix(std::string_view left, std::string_view right) {
        return static_cast<size_t>(std::ranges::mismatch(left, right).in1 - left.begin());
    }

    std::string_view Folded(uint32_t index) const {
        return std::string_view(folded_).substr(starts_[index], starts_[index + 1] - starts_[index]);
    }
    // After PutInOrder.
    std::string_view Sorted(uint32_t rank) const { return Folded(rank); }
    uint32_t StateCount() const { return static_cast<uint32_t>(automaton_.states_.size()); }

    // Frequent bytes get neighbouring classes, and with them the same cache line in every row.
    void AssignClasses() {
        std::array<size_t, 256> uses{};
        for (const uint8_t byte : folded_) ++uses[byte];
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
        size_t distinct = 0;
        std::string_view previous;
        for (uint32_t rank = 0; rank < order_.size(); ++rank) {
            const std::string_view pattern = Sorted(rank);
            const size_t common = CommonPrefix(pattern, previous);
            stateCount += pattern.size() - common;
            distinct += rank == 0 || common != pattern.size() || common != previous.size();
            previous = pattern;
        }
        if (stateCount > kMaxStates) throw TooLarge(stateCount);
        automaton_.rowCount_ =
            static_cast<uint32_t>(std::clamp<size_t>(tableEntries / automaton_.classCount_, 1, stateCount));
        automaton_.rows_.resize(size_t{automaton_.rowCount_} * automaton_.classCount_);
        automaton_.states_.reserve(stateCount + 1);
        automaton_.labels_.reserve(stateCount);
        automaton_.hitOf_.reserve(stateCount);
        automaton_.hits_.reserve(distinct);
    }

    void AddState(Range range, uint8_t label, uint32_t fallback) {
        const auto endsHere = [&] { return range.begin < range.end && Sorted(range.begin).size() == range.depth; };

        uint32_t hit = 0;
        if (endsHere()) {
            automaton_.hits_.push_back({.patternIndex = order_[range.begin], .length = range.depth});
            hit = static_cast<uint32_t>(automaton_.hits_.size());
        } else if (range.depth > 0) {
            hit = automaton_.hitOf_[fallback];
        }
        while (endsHere()) ++range.begin;

        automaton_.states_.push_back({.firstChild = 0, .fallback = fallback});
        automaton_.labels_.push_back(label);
        automaton_.hitOf_.push_back(hit);
        ranges_.push_back(range);
    }

    void AddChildren(uint32_t parent, Range range) {
        automaton_.states_[parent].firstChild = StateCount();
        for (uint32_t begin = range.begin, end = begin; begin < range.end; begin = end) {
            const auto byte = static_cast<uint8_t>(Sorted(begin)[range.depth]);
            while (end < range.end && static_cast<uint8_t>(Sorted(end)[range.depth]) == byte) ++end;
            const uint8_t label = automaton_.classOf_[byte];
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
    std::string folded_;            // the patterns one after the other, by number and then sorted
    std::vector<uint32_t> starts_;  // of each pattern in folded_, and its end
    std::vector<uint32_t> order_;   // the numbers of the patterns, sorted
    std::deque<Range> ranges_;      // of the states whose children are still to be made, in their order
};

FgrepAutomaton::TooLarge::TooLarge(size_t stateCount)
    : std::length_error("fixed-string set too large"), stateCount(stateCount) {}

FgrepAutomaton::FgrepAutomaton(std::span<const std::string_view> patterns, size_t tableEntries) {
    Builder(*this, patterns).Build(tableEntries);
}

FgrepAutomaton::FgrepAutomaton(const Lines& patterns, size_t tableEntries) {
    Builder(*this, patterns).Build(tableEntries);
}

FgrepAutomaton::Place FgrepAutomaton::PlaceOf(uint32_t state) const {
    return (state < rowCount_ ? state * classCount_ : state | kHasNoRow) | (hitOf_[state] != 0 ? kHasHit : 0);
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

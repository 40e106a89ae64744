#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kwb {

// An Aho-Corasick automaton that ignores ASCII case. Its time is linear in the text, whatever that holds.
//
// States are numbered breadth first. The first ones, where nearly all text stays, have a full row of transitions; the
// others keep only their children and a fallback, which bounds the memory that a large set needs. A state takes 13
// bytes, so a set takes at most that much for each byte of its patterns; building it adds one copy of them, folded to
// lower case, and a few numbers for each.
class FgrepAutomaton {
public:
    static constexpr size_t kDefaultTableEntries = 2 << 20;
    // Caps the states at 208 MiB, the root included: 16 MiB of long patterns that share little, the worst shape. The
    // states are counted before any is made, so a set that needs more costs only its sorted copy.
    static constexpr size_t kMaxStates = size_t{16} << 20;

    // A set that needs more than kMaxStates.
    struct TooLarge : std::length_error {
        explicit TooLarge(size_t stateCount);
        size_t stateCount;
    };

    // The lines of one text, each up to its line feed, found without copying them.
    class Lines {
    public:
        explicit Lines(std::string_view text);
        size_t size() const { return starts_.size() - 1; }
        std::string_view operator[](size_t index) const {
            return text_.substr(starts_[index], starts_[index + 1] - starts_[index] - 1);
        }

    private:
        std::string_view text_;
        std::vector<uint32_t> starts_;  // and one behind the end of the last line
    };

    // No pattern may be empty. Of equal patterns, the first counts. Throws TooLarge.
    explicit FgrepAutomaton(std::span<const std::string_view> patterns, size_t tableEntries = kDefaultTableEntries);
    explicit FgrepAutomaton(const Lines& patterns, size_t tableEntries = kDefaultTableEntries);

    // Names a state by the offset of its row, so that the common step is one load; a state without a row, by its
    // number. A text searched in pieces goes on from where the piece before it left the walk.
    using Place = uint32_t;
    static constexpr Place kRoot = 0;

    // Calls onMatch(patternIndex, length, offset) for the longest pattern that ends at each position, in their order.
    template <class OnMatch>
    void Search(std::string_view text, OnMatch onMatch) const {
        Resume(text, kRoot, [&](uint32_t index, size_t length, size_t end) { onMatch(index, length, end - length); });
    }

    // The same for a piece of a longer text, where a pattern may have begun in the pieces before; `end` is the position
    // in this piece just behind the match. Returns the place to go on from with the next piece.
    template <class OnMatch>
    Place Resume(std::string_view text, Place from, OnMatch onMatch) const {
        std::array<Place, kBlockSize> places;
        Place last = from;
        for (size_t start = 0; start < text.size(); start += kBlockSize) {
            const std::string_view block = text.substr(start, kBlockSize);
            last = Walk(block, last, places.data());
            for (size_t i = 0; i < block.size(); ++i) {
                if (!(places[i] & kHasHit)) [[likely]]
                    continue;
                const Hit hit = hits_[hitOf_[StateAt(places[i])] - 1];
                onMatch(hit.patternIndex, size_t{hit.length}, start + i + 1);
            }
        }
        return last;
    }

private:
    template <class Patterns>
    class Builder;

    struct Hit {
        uint32_t patternIndex = 0;
        uint32_t length = 0;
    };

    struct State {
        uint32_t firstChild = 0;  // Its children run up to the next state's first child.
        uint32_t fallback = 0;    // The state of its longest proper suffix.
    };

    static constexpr Place kHasNoRow = 1u << 31;
    static constexpr Place kHasHit = 1u << 30;
    static constexpr Place kIndexMask = kHasHit - 1;

    // The places of a block lie on the stack, which a search of text deep inside attached messages shares with every
    // level of parts outside it: a block keeps that to 4 KiB.
    static constexpr size_t kBlockSize = 1024;

    Place PlaceOf(uint32_t state) const;
    uint32_t StateAt(Place place) const { return (place & kIndexMask) / (place & kHasNoRow ? 1 : classCount_); }

    Place Step(Place place, char byte) const;
    Place StepFromState(uint32_t state, uint8_t byteClass) const;
    // Writes the place after each byte of `block`, and returns the last.
    Place Walk(std::string_view block, Place start, Place* places) const;

    std::array<uint8_t, 256> classOf_{};  // 0 for the bytes that no pattern holds
    uint32_t classCount_ = 1;
    uint32_t rowCount_ = 0;
    std::vector<Place> rows_;      // by state and class
    std::vector<State> states_;    // with one more at the end
    std::vector<uint8_t> labels_;  // the class that leads to each state from its parent
    // For each state, 1 + the index in hits_ of the longest pattern that ends there, or 0.
    std::vector<uint32_t> hitOf_;
    std::vector<Hit> hits_;  // one for each distinct pattern
};

}  // namespace kwb

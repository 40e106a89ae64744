#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kwb {

// An Aho-Corasick automaton that ignores ASCII case. It takes one step per byte, so no text can slow it down.
//
// States are numbered breadth first. The first ones, where nearly all text stays, have a full row of transitions; the
// others keep only their children and a fallback, which bounds the memory that a large set needs.
class FgrepAutomaton {
public:
    static constexpr size_t kDefaultTableEntries = 4 << 20;

    struct Hit {
        uint32_t patternIndex = 0;
        uint32_t length = 0;  // 0 when no pattern ends here
    };

    // Where a scan stands between two calls.
    struct Cursor {
        size_t position = 0;
        uint32_t place = 0;
    };

    // No pattern may be empty. Of equal patterns, the first counts.
    explicit FgrepAutomaton(std::span<const std::string_view> patterns, size_t tableEntries = kDefaultTableEntries);

    // Moves on to the next position at which a pattern ends, and gives the longest such pattern; null at the end.
    const Hit* FindNext(std::string_view text, Cursor& cursor) const;

private:
    class Builder;

    struct State {
        uint32_t firstChild = 0;  // Its children run up to the next state's first child.
        uint32_t fallback = 0;    // The state of its longest proper suffix.
        Hit hit;
    };

    // A place names a state. It is the offset of the state's row, unless the state has a hit or no row: then it is the
    // state's number with this bit set. So the common step is one load and one test.
    static constexpr uint32_t kByNumber = 1u << 31;

    uint32_t PlaceOf(uint32_t state) const;
    uint32_t Step(uint32_t state, uint8_t byteClass) const;

    std::array<uint8_t, 256> classOf_{};  // 0 for the bytes that no pattern holds
    uint32_t classCount_ = 1;
    uint32_t rowCount_ = 0;
    std::vector<uint32_t> rows_;   // places, by state and class
    std::vector<State> states_;    // with one more at the end
    std::vector<uint8_t> labels_;  // the class that leads to each state from its parent
};

}  // namespace kwb

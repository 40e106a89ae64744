#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kwb/mime/open_boundaries.hpp"
#include "kwb/mime/run_of_pieces.hpp"

namespace kwb {

// Whole lines that a level holds back to hand on together, as one run cut at its line ends, with the code of what the
// looks of OpenBoundaries at them vouch for (0: none begins with two dashes). A run handed on in one call is read by
// the next call of the level below, and so lasts until the one after: one of two buffers holds it meanwhile.
class HeldLines {
public:
    bool AreHeld() const { return held_; }
    size_t Size() const { return held_ ? Current().size() : 0; }
    // A level begins to hold lines back at most once a call.
    bool BegunInCall() const { return begunInCall_; }
    void NewCall() { begunInCall_ = false; }
    // Whether lines that come with `checkedAt` may join those held: what two looks vouch for apart, one code may not.
    bool MayJoin(uint64_t checkedAt) const { return !held_ || OpenBoundaries::Joinable(checkedAt_, checkedAt); }

    // Holds back `lines`, which begin with a line end and end with a text, or one line end and its text.
    void Add(std::string_view lines, uint64_t checkedAt) {
        BeginIfNoneHeld();
        Current() += lines;
        checkedAt_ = OpenBoundaries::Joined(checkedAt_, checkedAt);
    }
    void Add(std::string_view lineEnd, std::string_view text, uint64_t checkedAt) {
        BeginIfNoneHeld();
        Current().append(lineEnd).append(text);
        checkedAt_ = OpenBoundaries::Joined(checkedAt_, checkedAt);
    }
    // Hands on what is held, and holds nothing from then on.
    PieceRun Take();
    uint64_t CheckedAt() const { return checkedAt_; }
    // Holds nothing, without handing it on.
    void Drop() { held_ = false; }

    // Whether `piece` lies in either buffer, and so lasts until the call after the one that handed it on.
    bool Keeps(std::string_view piece) const;
    size_t Capacity() const { return buffers_ ? buffers_[0].capacity() + buffers_[1].capacity() : 0; }
    // Lets go of the room of the lines handed on before the last call, which nobody reads any more.
    void ReleaseHandedOn();

private:
    std::string& Current() const { return buffers_[index_]; }
    void BeginIfNoneHeld() {
        if (!held_) Begin();
    }
    void Begin();

    std::unique_ptr<std::string[]> buffers_;  // made when first needed, as most levels never hold lines back
    uint8_t index_ = 0;
    bool held_ = false;
    bool begunInCall_ = false;
    uint64_t checkedAt_ = 0;
};

}  // namespace kwb

#include "kwb/mime/held_lines.hpp"

#include <functional>
#include <utility>

namespace kwb {
namespace {

bool Inside(const std::string& buffer, std::string_view piece) {
    const std::less_equal<const char*> notAfter;
    return notAfter(buffer.data(), piece.data()) &&
           notAfter(piece.data() + piece.size(), buffer.data() + buffer.size());
}

}  // namespace

// The buffer of the lines handed on last is still read, so the other one takes the lines that begin now.
void HeldLines::Begin() {
    held_ = true;
    if (!buffers_) buffers_ = std::make_unique<std::string[]>(2);
    index_ ^= 1;
    Current().clear();
    checkedAt_ = 0;
    begunInCall_ = true;
}

PieceRun HeldLines::Take() {
    held_ = false;
    return {Current(), PieceRun::Cut::AtLineEnds};
}

bool HeldLines::Keeps(std::string_view piece) const {
    return buffers_ && (Inside(buffers_[0], piece) || Inside(buffers_[1], piece));
}

void HeldLines::ReleaseHandedOn() {
    if (buffers_ && !held_) std::string().swap(buffers_[index_ ^ 1]);
}

}  // namespace kwb

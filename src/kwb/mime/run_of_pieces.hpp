#pragma once

#include <cstdint>
#include <string_view>

namespace kwb {

// Bytes of a body or a part handed on in one call, standing for one piece or for several. Where the pieces are cut
// is part of what a reader of the body sees: rules match piece by piece. Deep inside nested multiparts every line
// end and every line comes as a piece of its own, and a run of such lines travels as one run that says so, so that
// each level takes it in one step and only the reader cuts it up.
struct PieceRun {
    enum class Cut : uint8_t {
        Whole,       // one piece
        AtLineEnds,  // each line end (LF, or CR LF) is a piece, and so is each text between two of them
    };

    std::string_view bytes;
    Cut cut = Cut::Whole;

    // Calls `each(piece)` for each piece in order. Empty texts between line ends are left out, but an empty run is one
    // empty piece, as a level gives one for a chunk that left nothing of its body.
    template <class Each>
    void ForEachPiece(Each each) const;
};

template <class Each>
void PieceRun::ForEachPiece(Each each) const {
    if (cut == Cut::Whole || bytes.empty()) return each(bytes);
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t lineFeed = bytes.find('\n', at);
        if (lineFeed == bytes.npos) return each(bytes.substr(at));
        const size_t lineEnd = lineFeed > at && bytes[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
        if (lineEnd > at) each(bytes.substr(at, lineEnd - at));
        each(bytes.substr(lineEnd, lineFeed + 1 - lineEnd));
        at = lineFeed + 1;
    }
}

}  // namespace kwb

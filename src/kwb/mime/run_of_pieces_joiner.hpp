#pragma once

#include <cstddef>
#include <string>

#include "kwb/mime/run_of_pieces.hpp"

namespace kwb {

// Joins runs of pieces that follow each other into one run cut at its line ends, wherever that stands for the same
// pieces: deep inside nested multiparts the lines come one piece at a time, and a message attached there is then read
// in runs rather than piece by piece, with each piece where it was. A run that stands for a piece with a line inside
// it goes on as it came.
class PieceRunJoiner {
public:
    // Bytes joined before they go on, so that a reader never waits long for the pieces.
    static constexpr size_t kMaxJoinedBytes = 64 << 10;

    // Calls `take(run)` for what goes on now, in order.
    template <class Take>
    void Add(PieceRun run, Take take);
    // Hands on what is joined.
    template <class Take>
    void Flush(Take take);

private:
    // Whether `run` stands only for line ends and texts, and can follow what is joined without two pieces running
    // together.
    bool CanJoin(PieceRun run) const;
    static bool IsLineByLine(PieceRun run);
    void Join(std::string_view bytes);

    std::string joined_;
    bool endsInText_ = false;
};

template <class Take>
void PieceRunJoiner::Add(PieceRun run, Take take) {
    // An empty piece shows a reader nothing.
    if (run.bytes.empty()) return;
    if (!IsLineByLine(run)) {
        Flush(take);
        return take(run);
    }
    if (!CanJoin(run) || joined_.size() + run.bytes.size() > kMaxJoinedBytes) Flush(take);
    if (run.bytes.size() > kMaxJoinedBytes) return take(run);
    Join(run.bytes);
}

template <class Take>
void PieceRunJoiner::Flush(Take take) {
    if (joined_.empty()) return;
    take(PieceRun{joined_, PieceRun::Cut::AtLineEnds});
    joined_.clear();
    endsInText_ = false;
}

}  // namespace kwb

#include "kwb/mime/run_of_pieces_joiner.hpp"

namespace kwb {
namespace {

bool IsLineEnd(std::string_view bytes) { return bytes == "\n" || bytes == "\r\n"; }

bool BeginsWithLineEnd(std::string_view bytes) { return bytes.starts_with('\n') || bytes.starts_with("\r\n"); }

}  // namespace

bool PieceRunJoiner::IsLineByLine(PieceRun run) {
    return run.cut == PieceRun::Cut::AtLineEnds || IsLineEnd(run.bytes) || run.bytes.find('\n') == run.bytes.npos;
}

// Two texts in a row would read as one, and so would a text that ends with a CR and a line end of a LF alone.
bool PieceRunJoiner::CanJoin(PieceRun run) const {
    if (!endsInText_) return true;
    return BeginsWithLineEnd(run.bytes) && !(joined_.ends_with('\r') && run.bytes.starts_with('\n'));
}

void PieceRunJoiner::Join(std::string_view bytes) {
    joined_ += bytes;
    endsInText_ = !joined_.ends_with('\n');
}

}  // namespace kwb

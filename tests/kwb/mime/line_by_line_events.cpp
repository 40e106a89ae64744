#include "tests/kwb/mime/line_by_line_events.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"

namespace kwb {
namespace {

constexpr std::string_view kDashes = "--";
constexpr size_t kTypicalHeaderBytes = 4096;
// Every level of nesting carries its own copy of a long line, so none may hold on to the room for one.
constexpr size_t kMaxIdleCarryBytes = 16384;

// The result outlives the line.
std::string_view LineEndOf(std::string_view line) { return line.ends_with("\r\n") ? "\r\n" : "\n"; }

std::string_view WithoutLineEnd(std::string_view line) { return line.substr(0, line.size() - LineEndOf(line).size()); }

}  // namespace

void LineByLineMimeEvents::Reset() {
    phase_ = Phase::Headers;
    collectHeaders_ = true;
    headerText_.clear();
    DropCarry();
    run_.reset();
    heldLineEnd_ = {};
}

void LineByLineMimeEvents::ProcessData(std::string_view chunk) {
    if (phase_ == Phase::Part && inLongLine_ && chunk.find('\n') == chunk.npos) return PassOnPieceOfLongLine(chunk);
    chunk_ = chunk;
    position_ = 0;
    if (phase_ == Phase::Headers) {
        if (!FindRFC822Headers()) return;
        CompleteHeaders();
        if (std::exchange(stopAfterHeaders_, false)) return;
    }
    if (phase_ == Phase::Body) {
        OnBody(chunk.substr(position_), Offset());
    } else {
        ScanMultipart();
    }
}

void LineByLineMimeEvents::End() {
    if (phase_ == Phase::Part && !carry_.empty()) ReportUnfinishedLine();
    DropCarry();
    Finish();
}

// The next line with its line end. A line that the chunk does not finish waits in the carry, and is returned from
// there once it is complete; the caller then drops the carry.
std::optional<std::string_view> LineByLineMimeEvents::ReadLine() {
    const std::string_view rest = chunk_.substr(position_);
    const size_t lineFeed = rest.find('\n');
    if (lineFeed == rest.npos) {
        carry_ += rest;
        position_ = chunk_.size();
        return std::nullopt;
    }
    const std::string_view line = rest.substr(0, lineFeed + 1);
    position_ += line.size();
    if (carry_.empty()) return line;
    return carry_ += line;
}

void LineByLineMimeEvents::DropCarry() {
    carry_.clear();
    inLongLine_ = false;
    if (carry_.capacity() > kMaxIdleCarryBytes) carry_.shrink_to_fit();
}

void LineByLineMimeEvents::ShortenLongLine() {
    inLongLine_ = inLongLine_ || carry_.size() > kMaxLineBytes;
    if (!inLongLine_) return;
    if (phase_ != Phase::Part) return carry_.resize(std::min(carry_.size(), kMaxLineBytes));

    // A CR at the end may begin the line end.
    const size_t held = carry_.ends_with('\r') ? 1 : 0;
    ReportAfterHeldLineEnd(std::string_view(carry_).substr(0, carry_.size() - held));
    heldLineEnd_ = {};
    carry_.erase(0, carry_.size() - held);
}

// Further pieces of a long line go on as they come: a CR held back that no LF followed, then the piece, but for a CR
// at its end.
void LineByLineMimeEvents::PassOnPieceOfLongLine(std::string_view piece) {
    if (!carry_.empty()) OnPartData(carry_);
    carry_.clear();
    if (piece.ends_with('\r')) {
        piece.remove_suffix(1);
        carry_ = "\r";
    }
    if (!piece.empty()) OnPartData(piece);
}

bool LineByLineMimeEvents::FindRFC822Headers() {
    headerText_.reserve(kTypicalHeaderBytes);
    while (const auto line = ReadLine()) {
        if (collectHeaders_) CollectHeaderLine(*line);
        const bool isEmpty = WithoutLineEnd(*line).empty();
        DropCarry();
        if (isEmpty) return true;
    }
    ShortenLongLine();
    return false;
}

void LineByLineMimeEvents::CollectHeaderLine(std::string_view line) {
    const size_t room = kMaxHeaderBytes - headerText_.size();
    if (line.size() > room) {
        KwbTrace("KWBBaseMimeEvents::FindRFC822Headers - headers accumulated are too large, skipping...");
        collectHeaders_ = room > 0;
    }
    headerText_ += line.substr(0, room);
}

void LineByLineMimeEvents::CompleteHeaders() {
    entity_.headers.SetText(headerText_);
    entity_.contentType = ParseContentType(entity_.headers, chunk_);
    phase_ = entity_.contentType.IsMultipart() ? Phase::Preamble : Phase::Body;
    OnHeaders(Offset());
}

void LineByLineMimeEvents::ScanMultipart() {
    while (phase_ != Phase::Epilogue) {
        if (run_) ExtendRun();
        const auto line = ReadLine();
        if (!line) break;
        const LineKind kind = Classify(WithoutLineEnd(*line));
        if (phase_ == Phase::Preamble) {
            if (kind == LineKind::Delimiter) BeginFirstPart();
        } else if (kind == LineKind::Content) {
            AddPartLine(*line);
        } else {
            EndPart(kind, line->size());
        }
        DropCarry();
    }
    ReportRun();
    ShortenLongLine();
}

LineByLineMimeEvents::LineKind LineByLineMimeEvents::Classify(std::string_view lineText) const {
    const std::string& boundary = entity_.contentType.boundary;
    if (inLongLine_ || !lineText.starts_with(kDashes) || !lineText.substr(kDashes.size()).starts_with(boundary)) {
        return LineKind::Content;
    }
    const std::string_view rest = TrimRight(lineText.substr(kDashes.size() + boundary.size()));
    if (rest.empty()) return LineKind::Delimiter;
    return rest == kDashes ? LineKind::ClosingDelimiter : LineKind::Content;
}

void LineByLineMimeEvents::BeginFirstPart() {
    phase_ = Phase::Part;
    delimiterStart_ = "\n--" + entity_.contentType.boundary;
    OnFirstBoundary(Offset());
    OnPartBegin(Offset());
}

// Rules look at a body piece by piece, so the pieces are part of the contract: at the start of a chunk the held line
// end, then the first line, then all further lines in one run.
void LineByLineMimeEvents::AddPartLine(std::string_view line) {
    const std::string_view text = WithoutLineEnd(line);
    const std::string_view lineEnd = LineEndOf(line);
    if (run_) {
        run_ = std::string_view(run_->data(), text.data() + text.size());
    } else if (carry_.empty() && heldLineEnd_.empty()) {
        run_ = text;
    } else {
        ReportAfterHeldLineEnd(text);
        const bool lineEndIsInChunk = position_ >= lineEnd.size();
        if (lineEndIsInChunk) run_ = chunk_.substr(position_ - lineEnd.size(), 0);
    }
    heldLineEnd_ = lineEnd;
}

// Takes, in one step, all lines up to the next that begins like a delimiter. Each level of nesting goes over the same
// bytes again, so this search is what bounds the cost of a deep message.
void LineByLineMimeEvents::ExtendRun() {
    const std::string_view rest = chunk_.substr(position_ - 1);  // from the last line's LF on
    const void* found = memmem(rest.data(), rest.size(), delimiterStart_.data(), delimiterStart_.size());
    if (!found) found = memrchr(rest.data(), '\n', rest.size());
    const std::string_view lines(rest.data() + 1, static_cast<const char*>(found) + 1);
    position_ += lines.size();
    if (!lines.empty()) AddPartLine(lines);
}

void LineByLineMimeEvents::EndPart(LineKind delimiter, size_t lineLength) {
    ReportRun();
    heldLineEnd_ = {};
    const ptrdiff_t lineOffset = Offset() - static_cast<ptrdiff_t>(lineLength);
    OnPartEnd(lineOffset);
    if (delimiter == LineKind::Delimiter) {
        OnPartBegin(Offset());
    } else {
        phase_ = Phase::Epilogue;
        OnLastBoundary(lineOffset);
    }
}

void LineByLineMimeEvents::ReportRun() {
    const auto run = std::exchange(run_, std::nullopt);
    if (run && !run->empty()) OnPartData(*run);
}

void LineByLineMimeEvents::ReportAfterHeldLineEnd(std::string_view text) {
    if (!heldLineEnd_.empty()) OnPartData(heldLineEnd_);
    OnPartData(text);
}

// Leaving out the last line end and the closing delimiter must not hide a part's last line from the scan.
void LineByLineMimeEvents::ReportUnfinishedLine() {
    std::string_view text = carry_;
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (Classify(text) == LineKind::Content) ReportAfterHeldLineEnd(carry_);
}

}  // namespace kwb

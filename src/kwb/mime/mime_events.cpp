#include "kwb/mime/mime_events.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/mime/line_search.hpp"

namespace kwb {
namespace {

constexpr std::string_view kDashes = "--";
// Where a delimiter line of any level may begin.
constexpr std::string_view kDashLineStart = "\n--";
// Room for a header at first. Small enough for the allocator's quick path, which a larger request misses: most parts'
// headers fit, and a mail of tiny parts would pay the slow path once a part.
constexpr size_t kFirstHeaderRoom = 512;
// Every level of nesting carries its own copy of a long line, so none may hold on to the room for one.
constexpr size_t kMaxIdleCarryBytes = 16384;
// A carried line handed on is kept aside, rather than copied by every level that waits, when it is no longer than this.
constexpr size_t kLongestLineKeptAside = 1024;
// Lines held back to go on as one piece are copied into a buffer of this size at most, at every level.
constexpr size_t kMaxHeldLinesBytes = 16384;
// So that the piece of a long line that is handed on before its end is never held back as a line.
static_assert(kMaxHeldLinesBytes < KWBBaseMimeEvents::kMaxLineBytes);

// Held line ends are always one of these, which outlive everything.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

std::string_view LineEndOf(std::string_view line) { return line.ends_with(kCrLf) ? kCrLf : kLf; }

bool Inside(const std::string& buffer, std::string_view piece) {
    const std::less_equal<const char*> notAfter;
    return notAfter(buffer.data(), piece.data()) &&
           notAfter(piece.data() + piece.size(), buffer.data() + buffer.size());
}

std::string_view WithoutLineEnd(std::string_view line) { return line.substr(0, line.size() - LineEndOf(line).size()); }

// The start of the first line from `line` on, itself the start of a line, that begins as `lineStart` does behind its
// LF: with two dashes and the boundary. The bytes of a tiny part are looked at one by one, as in FindLineStart.
const char* FindLineBeginning(const char* line, const char* end, std::string_view lineStart) {
    const std::string_view delimiter = lineStart.substr(1);
    if (static_cast<size_t>(end - line) < delimiter.size()) return nullptr;
    if (SameBytes(line, delimiter)) return line;
    const char* const last = end - delimiter.size();
    const char* const nearEnd = std::min(last, line + kNearbyBytes);
    for (const char* at = line; at < nearEnd; ++at) {
        if (*at == '\n' && SameBytes(at + 1, delimiter)) return at + 1;
    }
    const auto* found = static_cast<const char*>(
        memmem(nearEnd, static_cast<size_t>(end - nearEnd), lineStart.data(), lineStart.size()));
    return found ? found + 1 : nullptr;
}

// Behind the boundary of a line that begins with the delimiter: the end of the line where it is a delimiter line, with
// nothing but blanks before its line end, as Classify reads it; else null, also where the chunk does not finish it. A
// boundary may end in a CR, which is the line end's where a LF follows it at once.
const char* EndOfDelimiterLine(const char* at, const char* end) {
    while (at < end && IsBlank(*at)) ++at;
    if (at < end && *at == '\n') return at[-1] == '\r' ? nullptr : at + 1;
    if (end - at >= 2 && at[0] == '\r' && at[1] == '\n') return at + 2;
    return nullptr;
}

// Room kept by all levels at work on this thread, which reads one message, with those attached to it, at a time.
[[gnu::tls_model("initial-exec")]] thread_local size_t heldBytes = 0;

bool IsOverHeldBytes() { return heldBytes > KWBBaseMimeEvents::kMaxHeldBytes; }

[[gnu::tls_model("initial-exec")]] thread_local uint64_t bytesSearched = 0;

// The first LF of `text` that begins `lineStart`, counted as searched up to there.
const char* SearchLineStart(std::string_view text, std::string_view lineStart) {
    const char* found = FindLineStart(text, lineStart);
    bytesSearched += found ? static_cast<size_t>(found - text.data()) : text.size();
    return found;
}

}  // namespace

KWBBaseMimeEvents::~KWBBaseMimeEvents() {
    LeaveParts();
    heldBytes -= chargedBytes_;
}

size_t KWBBaseMimeEvents::HeldBytes() { return heldBytes; }

uint64_t KWBBaseMimeEvents::BytesSearched() { return bytesSearched; }

void KWBBaseMimeEvents::ChargeHeldBytes() {
    const size_t bytes = carries_[0].capacity() + carries_[1].capacity() + lines_.Capacity();
    if (bytes == chargedBytes_) return;
    heldBytes = heldBytes - chargedBytes_ + bytes;
    chargedBytes_ = bytes;
}

void KWBBaseMimeEvents::Reset() {
    LeaveParts();
    lines_.Drop();
    lineOfRunTaken_ = false;
    phase_ = Phase::Headers;
    collectHeaders_ = true;
    headerText_.clear();
    DropCarry();
    run_ = {};
    heldLineEnd_ = {};
}

void KWBBaseMimeEvents::LeaveParts() {
    if (std::exchange(boundaryOpen_, false)) boundaries_->Close(entity_.contentType.boundary);
}

// Within one call, at most the first line comes from the carry, so one line kept aside lasts until the next call.
[[gnu::always_inline]] inline void KWBBaseMimeEvents::DropCarry() {
    if (!carry_->empty() && carry_->size() <= kLongestLineKeptAside) carry_ = &carries_[carry_ == &carries_[0]];
    carry_->clear();
    inLongLine_ = false;
    if (carry_->capacity() > kMaxIdleCarryBytes || IsOverHeldBytes()) carry_->shrink_to_fit();
}

// A long line is cut in place, so its pieces are not kept.
bool KWBBaseMimeEvents::Keeps(std::string_view piece) const {
    if (piece.data() == kCrLf.data() || piece.data() == kLf.data()) return true;
    if (lines_.Keeps(piece)) return true;
    return !inLongLine_ && carry_->size() <= kLongestLineKeptAside && Inside(*carry_, piece);
}

[[gnu::always_inline]] inline KWBBaseMimeEvents::LineKind KWBBaseMimeEvents::Classify(std::string_view lineText) const {
    const std::string& boundary = entity_.contentType.boundary;
    if (inLongLine_ || !lineText.starts_with(kDashes) || !lineText.substr(kDashes.size()).starts_with(boundary)) {
        return LineKind::Content;
    }
    const std::string_view rest = TrimRight(lineText.substr(kDashes.size() + boundary.size()));
    if (rest.empty()) return LineKind::Delimiter;
    return rest == kDashes ? LineKind::ClosingDelimiter : LineKind::Content;
}

[[gnu::always_inline]] inline void KWBBaseMimeEvents::ReportAfterHeldLineEnd(std::string_view text, bool mayHold) {
    if (mayHold && !heldLineEnd_.empty() && HoldLine(heldLineEnd_, text)) return;
    FlushLines(false);
    if (!heldLineEnd_.empty()) HandOn(heldLineEnd_, PieceShape::Unknown);
    HandOn(text, PieceShape::NoLineFeed);
}

bool KWBBaseMimeEvents::CanHoldLines(size_t bytes) const {
    if (!lines_.AreHeld() && (lines_.BegunInCall() || IsOverHeldBytes())) return false;
    return lines_.Size() + bytes <= kMaxHeldLinesBytes;
}

// Only whole lines that no level can take for a delimiter are held back: a line that begins with two dashes only when
// no open multipart may.
bool KWBBaseMimeEvents::HoldLine(std::string_view lineEnd, std::string_view text) {
    if (text.size() > kMaxLineBytes || !CanHoldLines(lineEnd.size() + text.size())) return false;
    uint64_t checkedAt = 0;
    if (text.starts_with(kDashes)) {
        if (!boundaries_) return false;
        checkedAt = boundaries_->LookAtLine(text);
        if (checkedAt == 0 || !lines_.MayJoin(checkedAt)) return false;
    }
    lines_.Add(lineEnd, text, checkedAt);
    return true;
}

void KWBBaseMimeEvents::FlushLines(bool runFollows) {
    if (!lines_.AreHeld()) return;
    const uint64_t checkedAt = lines_.CheckedAt();
    OnPartData(lines_.Take(), runFollows ? PieceShape::LinesBeforeRun : PieceShape::Lines, checkedAt);
}

// Inside nested multiparts, every level but the outermost gets its part in pieces that are one line or less, or a
// run of lines that the level outside has already searched. Both are taken here in a few steps, so that the depth
// adds little to the cost of a byte. They do exactly what ScanMultipart would do with them.
[[gnu::always_inline]] inline bool KWBBaseMimeEvents::TakePieceOfLine(std::string_view piece, PieceShape shape) {
    if (inLongLine_) return false;
    if (shape == PieceShape::NoLineFeed) {
        if (carry_->size() + piece.size() > kMaxLineBytes || IsOverHeldBytes()) return false;
        *carry_ += piece;
        return true;
    }
    const bool isLineEnd = piece == "\n" || piece == "\r\n";
    const bool splitsCrLf = piece.size() == 1 && carry_->ends_with('\r');
    return isLineEnd && !carry_->empty() && !splitsCrLf && EndCarriedLine(piece);
}

[[gnu::always_inline]] inline bool KWBBaseMimeEvents::EndCarriedLine(std::string_view lineEnd) {
    if (Classify(*carry_) != LineKind::Content) return false;
    // A line that ends alone came in pieces of a line, as the levels outside hand them on when the lines are not quiet
    // text: most often headers and delimiters, which go no deeper than a level or two, so that holding it back would
    // not pay.
    ReportAfterHeldLineEnd(*carry_, /*mayHold=*/false);
    heldLineEnd_ = lineEnd.size() == 1 ? kLf : kCrLf;  // the piece does not outlive the call
    DropCarry();
    return true;
}

void KWBBaseMimeEvents::ProcessData(std::string_view chunk, PieceShape shape, uint64_t checkedAt, PieceRun::Cut cut) {
    lines_.NewCall();
    if (IsOverHeldBytes()) lines_.ReleaseHandedOn();
    checkedAt_ = checkedAt;
    const bool isLines = shape == PieceShape::Lines || shape == PieceShape::LinesBeforeRun;
    cut_ = isLines ? PieceRun::Cut::AtLineEnds : cut;
    if (isLines) {
        TakeLines(chunk, shape == PieceShape::LinesBeforeRun, checkedAt);
    } else if (std::exchange(lineOfRunTaken_, false)) {
        ReadRunBehindTakenLine(chunk, shape);
    } else {
        Read(chunk, shape);
    }
    if (!lineOfRunTaken_) FlushLines(false);
    ChargeHeldBytes();
}

// The lines stand for pieces that would each end the carried line and take the next into the carry. When the carry
// is a line that may join them, that is done in one step, whatever their number: the held line end and the carry go
// on in front of the lines, and the last of them stays behind, unless the run that comes next ends it. They go on as
// one piece when the part takes that in one step too.
void KWBBaseMimeEvents::TakeLines(std::string_view lines, bool runFollows, uint64_t checkedAt) {
    if (!MayTakeLines(checkedAt) || lines.empty()) return ReadLines(lines, checkedAt);
    // The last text may be long, and every level looks for its start.
    const auto* lastLineFeed = static_cast<const char*>(memrchr(lines.data(), '\n', lines.size()));
    const auto lastFeed = static_cast<size_t>(lastLineFeed - lines.data());
    const size_t lastEnd = lastFeed > 0 && lines[lastFeed - 1] == '\r' ? lastFeed - 1 : lastFeed;
    const std::string_view goingOn = runFollows ? lines : lines.substr(0, lastEnd);
    if (CanHoldLines(heldLineEnd_.size() + carry_->size() + goingOn.size()) && HoldLine(heldLineEnd_, *carry_)) {
        if (lines_.MayJoin(checkedAt)) {
            lines_.Add(goingOn, checkedAt);
        } else {
            // Lines that two looks vouch for apart go on apart.
            FlushLines(false);
            if (!goingOn.empty()) OnPartData({goingOn, PieceRun::Cut::AtLineEnds}, PieceShape::Lines, checkedAt);
        }
    } else {
        FlushLines(false);
        HandOn(heldLineEnd_, PieceShape::Unknown);
        HandOn(*carry_, PieceShape::NoLineFeed);
        if (!goingOn.empty()) OnPartData({goingOn, PieceRun::Cut::AtLineEnds}, PieceShape::Lines, checkedAt);
    }
    DropCarry();
    if (runFollows) {
        heldLineEnd_ = {};
        lineOfRunTaken_ = true;
        return;
    }
    *carry_ = lines.substr(lastFeed + 1);
    heldLineEnd_ = lastFeed == lastEnd ? kLf : kCrLf;
}

// The lines are taken as content, and so is the carry, which the first of them ends.
bool KWBBaseMimeEvents::MayTakeLines(uint64_t checkedAt) const {
    if (phase_ != Phase::Part || inLongLine_ || heldLineEnd_.empty() || carry_->ends_with('\r')) return false;
    if (checkedAt != 0 && (!boundaries_ || !boundaries_->Trusts(checkedAt, entity_.contentType.boundary))) {
        return false;
    }
    return Classify(*carry_) == LineKind::Content;
}

// Lines that cannot be taken in one step are read as a chunk that stands for their pieces. What the look vouched for
// holds of every text, as each follows a line end.
void KWBBaseMimeEvents::ReadLines(std::string_view lines, uint64_t checkedAt) {
    Read(lines, checkedAt != 0 ? PieceShape::NoOpenDelimiter : PieceShape::NoDashLine);
}

// Where AddPartLine would stand behind the first line of the run.
void KWBBaseMimeEvents::ReadRunBehindTakenLine(std::string_view run, PieceShape shape) {
    const std::string_view lineEnd = run.starts_with(kCrLf) ? kCrLf : kLf;
    chunk_ = run;
    shape_ = shape;
    position_ = lineEnd.size();
    run_.bytes = run.substr(0, 0);
    heldLineEnd_ = lineEnd;
    ScanMultipart();
}

void KWBBaseMimeEvents::Read(std::string_view chunk, PieceShape shape) {
    if (phase_ == Phase::Part && (inLongLine_ || IsOverHeldBytes()) && chunk.find('\n') == chunk.npos) {
        if (!inLongLine_ && IsOverHeldBytes() && carry_->size() + chunk.size() > kLongestLineKeptAside) {
            GiveUpWaitingForLine();
        }
        if (inLongLine_) return PassOnPieceOfLongLine(chunk);
    }
    if (phase_ == Phase::Part && TakePieceOfLine(chunk, shape)) return;
    chunk_ = chunk;
    shape_ = shape;
    position_ = 0;
    if (phase_ == Phase::Headers) {
        if (!FindRFC822Headers()) return;
        CompleteHeaders();
        if (std::exchange(stopAfterHeaders_, false)) return;
    }
    if (phase_ == Phase::Body) {
        OnBody({chunk.substr(position_), cut_}, Offset());
    } else {
        ScanMultipart();
    }
}

// Beyond the room that the levels of the thread may keep, a line that is no longer short is not waited for, and goes
// on in pieces: what the carry holds of it now, and then each piece as it comes.
void KWBBaseMimeEvents::GiveUpWaitingForLine() {
    FlushLines(false);
    ReportAfterHeldLineEnd(*carry_);
    heldLineEnd_ = {};
    carry_->clear();
    inLongLine_ = true;
}

// A long line goes on as it comes, where it lies, so that no level below copies it: a CR held back that no LF
// followed, then the piece, but for a CR at its end.
void KWBBaseMimeEvents::PassOnPieceOfLongLine(std::string_view piece) {
    FlushLines(false);
    if (!carry_->empty()) HandOn(*carry_, PieceShape::NoLineFeed);
    carry_->clear();
    if (piece.ends_with('\r')) {
        piece.remove_suffix(1);
        carry_->push_back('\r');
    }
    if (!piece.empty()) HandOn(piece, PieceShape::NoLineFeed);
    if (IsOverHeldBytes()) carry_->shrink_to_fit();
}

void KWBBaseMimeEvents::End() {
    lines_.NewCall();
    lineOfRunTaken_ = false;
    if (phase_ == Phase::Part && !carry_->empty()) ReportUnfinishedLine();
    FlushLines(false);
    DropCarry();
    ChargeHeldBytes();
    Finish();
}

// Where the chunk stands for its pieces, an offset counts, as in the call for the piece, from the start of the line end
// that was read last: offsets are only asked for behind one.
ptrdiff_t KWBBaseMimeEvents::Offset() const {
    if (cut_ == PieceRun::Cut::Whole || position_ == 0) return static_cast<ptrdiff_t>(position_);
    return position_ >= 2 && chunk_[position_ - 2] == '\r' ? 2 : 1;
}

// The next line with its line end. A line that the chunk does not finish waits in the carry, and is returned from
// there once it is complete; the caller then drops the carry.
std::optional<std::string_view> KWBBaseMimeEvents::ReadLine() {
    const std::string_view rest = chunk_.substr(position_);
    const size_t lineFeed = rest.find('\n');
    if (lineFeed == rest.npos) {
        *carry_ += rest;
        position_ = chunk_.size();
        return std::nullopt;
    }
    const std::string_view line = rest.substr(0, lineFeed + 1);
    position_ += line.size();
    if (carry_->empty()) return line;
    return *carry_ += line;
}

// Beyond the room that the levels of the thread may keep, a line is waited for only while it may be a delimiter line,
// or a header line that is still read.
void KWBBaseMimeEvents::ShortenLongLine() {
    const bool overHeldBytes = IsOverHeldBytes();
    // A delimiter line is short: one that came in pieces is still waited for.
    inLongLine_ =
        inLongLine_ || carry_->size() > kMaxLineBytes || (overHeldBytes && carry_->size() > kLongestLineKeptAside);
    if (!inLongLine_) return;
    if (phase_ != Phase::Part) {
        carry_->resize(std::min(carry_->size(), overHeldBytes ? kMaxHeaderBytes : kMaxLineBytes));
    } else {
        // A CR at the end may begin the line end.
        const size_t held = carry_->ends_with('\r') ? 1 : 0;
        FlushLines(false);
        ReportAfterHeldLineEnd(std::string_view(*carry_).substr(0, carry_->size() - held));
        heldLineEnd_ = {};
        carry_->erase(0, carry_->size() - held);
    }
    if (overHeldBytes) carry_->shrink_to_fit();
}

bool KWBBaseMimeEvents::FindRFC822Headers() {
    headerText_.reserve(kFirstHeaderRoom);
    while (const auto line = ReadLine()) {
        if (collectHeaders_) CollectHeaderLine(*line);
        const bool isEmpty = WithoutLineEnd(*line).empty();
        DropCarry();
        if (isEmpty) return true;
    }
    ShortenLongLine();
    return false;
}

void KWBBaseMimeEvents::CollectHeaderLine(std::string_view line) {
    const size_t room = kMaxHeaderBytes - headerText_.size();
    if (line.size() > room) {
        KwbTrace("KWBBaseMimeEvents::FindRFC822Headers - headers accumulated are too large, skipping...");
        collectHeaders_ = room > 0;
    }
    headerText_ += line.substr(0, room);
}

void KWBBaseMimeEvents::CompleteHeaders() {
    entity_.headers.SetText(headerText_);
    // Every level of a deep nest keeps its header while its parts are read: one copy of it, not two.
    std::string().swap(headerText_);
    entity_.contentType = ParseContentType(entity_.headers, PieceOfHeaderEnd());
    phase_ = entity_.contentType.IsMultipart() ? Phase::Preamble : Phase::Body;
    if (phase_ == Phase::Preamble) delimiterStart_ = "\n--" + entity_.contentType.boundary;
    if (phase_ == Phase::Preamble && boundaries_) {
        openOutside_ = boundaries_->OpenCount();
        boundaries_->Open(entity_.contentType.boundary);
        boundaryOpen_ = true;
    }
    OnHeaders(Offset());
}

// A header that lacks its boundary borrows one from the chunk that it ended in. Where the chunk stands for its pieces,
// that is the piece of the empty line's end, which holds none.
std::string_view KWBBaseMimeEvents::PieceOfHeaderEnd() const {
    if (cut_ == PieceRun::Cut::Whole) return chunk_;
    const auto lineEnd = static_cast<size_t>(Offset());
    return chunk_.substr(position_ - lineEnd, lineEnd);
}

void KWBBaseMimeEvents::ScanMultipart() {
    while (phase_ != Phase::Epilogue) {
        if (!run_.IsOpen() && carry_->empty() && !inLongLine_ && !IsRead()) StepOverUnread();
        const bool atDelimiterStart = run_.IsOpen() && ExtendRun();
        const auto line = ReadLine();
        if (!line) break;
        const LineKind kind = Classify(WithoutLineEnd(*line));
        if (phase_ == Phase::Preamble) {
            if (kind == LineKind::Delimiter) BeginFirstPart();
        } else if (kind == LineKind::Content) {
            run_.hasDashLine = run_.hasDashLine || atDelimiterStart;
            AddPartLine(*line);
        } else {
            EndPart(kind, line->size());
        }
        DropCarry();
    }
    ReportRun();
    ShortenLongLine();
}

// What nobody reads, the preamble or a part that no level below takes, goes up to the next line that may delimit a
// part of this level, from the start of a line. Parts that nobody reads either, one behind the other, go the same way.
void KWBBaseMimeEvents::StepOverUnread() {
    if (phase_ == Phase::Part) return StepOverUnreadParts();
    StepToPossibleDelimiter();
}

bool KWBBaseMimeEvents::StepToPossibleDelimiter() {
    const std::string_view rest = chunk_.substr(position_);
    // Behind a LF in the chunk, the search looks at this line too.
    const bool behindLineFeed = position_ > 0 && chunk_[position_ - 1] == '\n';
    if (!behindLineFeed && rest.starts_with(std::string_view(delimiterStart_).substr(1))) return true;
    const char* next = FindLineStart(behindLineFeed ? chunk_.substr(position_ - 1) : rest, delimiterStart_);
    if (next == rest.data() - 1) return true;
    if (!next) next = static_cast<const char*>(memrchr(rest.data(), '\n', rest.size()));
    if (!next) return false;
    position_ += static_cast<size_t>(next + 1 - rest.data());
    heldLineEnd_ = {};
    return true;
}

// The delimiter lines of parts that nobody reads, one behind the other, are reported as the loop finds them, from line
// start to line start: a mail of tiny parts holds little else. A closing delimiter line, and a line that the chunk does
// not finish, are left to ScanMultipart, from their start.
void KWBBaseMimeEvents::StepOverUnreadParts() {
    // Lines held back belong to the part that ends, as EndPart would hand them on.
    FlushLines(false);
    heldLineEnd_ = {};
    const std::string_view delimiter = std::string_view(delimiterStart_).substr(1);
    const char* const start = chunk_.data();
    const char* const end = start + chunk_.size();
    const char* line = start + position_;
    while ((line = FindLineBeginning(line, end, delimiterStart_))) {
        if (const char* const behind = EndOfDelimiterLine(line + delimiter.size(), end)) {
            position_ = static_cast<size_t>(behind - start);
            const ptrdiff_t offset = Offset();
            OnDelimiterOfUnreadParts(offset - (behind - line), offset);
            line = behind;
            continue;
        }
        position_ = static_cast<size_t>(line - start);
        const auto* lineFeed = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!lineFeed || Classify(WithoutLineEnd(std::string_view(line, lineFeed + 1))) != LineKind::Content) return;
        line = lineFeed + 1;
    }
    const std::string_view rest = chunk_.substr(position_);
    const auto* lastLineFeed = static_cast<const char*>(memrchr(rest.data(), '\n', rest.size()));
    if (lastLineFeed) position_ = static_cast<size_t>(lastLineFeed + 1 - start);
}

bool KWBBaseMimeEvents::IsRead() const { return phase_ == Phase::Part && PartIsRead(); }

void KWBBaseMimeEvents::BeginFirstPart() {
    phase_ = Phase::Part;
    OnFirstBoundary(Offset());
    OnPartBegin(Offset());
}

// Rules look at a body piece by piece, so the pieces are part of the contract: at the start of a chunk the held line
// end, then the first line, then all further lines in one run.
void KWBBaseMimeEvents::AddPartLine(std::string_view line) {
    const std::string_view text = WithoutLineEnd(line);
    const std::string_view lineEnd = LineEndOf(line);
    if (run_.IsOpen()) {
        run_.ExtendTo(text.data() + text.size());
    } else if (carry_->empty() && heldLineEnd_.empty()) {
        run_.bytes = text;
    } else {
        ReportAfterHeldLineEnd(text);
        const bool lineEndIsInChunk = position_ >= lineEnd.size();
        if (lineEndIsInChunk) run_.bytes = chunk_.substr(position_ - lineEnd.size(), 0);
    }
    heldLineEnd_ = lineEnd;
}

// Takes, in one step, all lines up to the next that begins like a delimiter line of this level, and tells whether it
// stopped there. A piece that a level outside has searched holds none.
bool KWBBaseMimeEvents::ExtendRun() {
    const std::string_view rest = chunk_.substr(position_ - 1);  // from the last line's LF on
    const bool mustSearch = MustSearch();
    run_.takenOnTrust = run_.takenOnTrust || (!mustSearch && shape_ == PieceShape::NoOpenDelimiter);
    const char* found = mustSearch ? FindDelimiterStart(rest) : nullptr;
    const bool atDelimiterStart = found != nullptr;
    if (!found) found = static_cast<const char*>(memrchr(rest.data(), '\n', rest.size()));
    const std::string_view lines(rest.data() + 1, found + 1);
    position_ += lines.size();
    if (!lines.empty()) AddPartLine(lines);
    return atDelimiterStart;
}

// A multipart that has opened since a piece was looked at may end a part at one of its lines, and so may this one where
// the look found lines of its boundary.
bool KWBBaseMimeEvents::MustSearch() const {
    if (shape_ != PieceShape::NoOpenDelimiter) return shape_ == PieceShape::Unknown;
    return !boundaries_ || !boundaries_->Trusts(checkedAt_, entity_.contentType.boundary);
}

// Until the run holds a line that begins with two dashes, looks for such lines, so that a run without one can go to the
// next level as a piece that it need not search; from then on only for this level's delimiter.
const char* KWBBaseMimeEvents::FindDelimiterStart(std::string_view rest) {
    // Two dashes are looked for more slowly than the whole delimiter, so only for a piece that a multipart reads.
    run_.hasDashLine = run_.hasDashLine || !PartsAreMultipart();
    if (dashLines_ && dashLines_->Answers(rest)) return FindIndexedDelimiterStart(rest);
    if (!run_.hasDashLine) {
        const char* dashLine = SearchLineStart(rest, kDashLineStart);
        if (!dashLine) return nullptr;
        const std::string_view behindDashes(dashLine + kDashLineStart.size(), rest.data() + rest.size());
        if (behindDashes.starts_with(entity_.contentType.boundary)) return dashLine;
        run_.hasDashLine = true;
        rest.remove_prefix(static_cast<size_t>(dashLine + 1 - rest.data()));
    }
    return SearchLineStart(rest, delimiterStart_);
}

// Lines that begin like a delimiter line but may end no part of this level are passed over: they would be taken as
// text, and the run, which holds a line of two dashes then, goes on past them as it would.
const char* KWBBaseMimeEvents::FindIndexedDelimiterStart(std::string_view rest) {
    const DashLineIndex::Found found = dashLines_->Find(rest, entity_.contentType.boundary);
    run_.hasDashLine = run_.hasDashLine || found.dashLineBefore;
    return found.lineStart;
}

void KWBBaseMimeEvents::EndPart(LineKind delimiter, size_t lineLength) {
    ReportRun();
    heldLineEnd_ = {};
    const ptrdiff_t lineOffset = Offset() - static_cast<ptrdiff_t>(lineLength);
    OnPartEnd(lineOffset);
    if (delimiter == LineKind::Delimiter) {
        OnPartBegin(Offset());
    } else {
        phase_ = Phase::Epilogue;
        LeaveParts();
        OnLastBoundary(lineOffset);
    }
}

void KWBBaseMimeEvents::ReportRun() {
    const PendingRun run = std::exchange(run_, {});
    const bool hasRun = run.IsOpen() && !run.bytes->empty();
    // Looked at before anything is handed on, which may open a multipart below.
    const RunShape shape = hasRun ? ShapeOfRun(run) : RunShape{};
    // A run that is reported begins with the line end of the last line held back.
    FlushLines(hasRun);
    if (hasRun) OnPartData({*run.bytes, cut_}, shape.shape, shape.checkedAt);
}

// Lines that begin with two dashes are looked at once for all levels, rather than searched by each for its own
// delimiter, when a level below would search them.
KWBBaseMimeEvents::RunShape KWBBaseMimeEvents::ShapeOfRun(const PendingRun& run) const {
    if (!run.hasDashLine) {
        return run.takenOnTrust ? RunShape{PieceShape::NoOpenDelimiter, checkedAt_} : RunShape{PieceShape::NoDashLine};
    }
    if (!boundaries_ || !PartsAreMultipart()) return {};
    // With no multipart open below the part's own, a look would cost what the part's search does, and spare no other.
    if (boundaries_->OpenCount() <= openOutside_ + 2) return {};
    // Where the lines of two dashes are indexed, each level below finds its own among them at once.
    if (dashLines_ && dashLines_->Indexes(*run.bytes)) return {};
    const uint64_t look = boundaries_->LookAt(*run.bytes);
    if (look == 0) return {};
    return {PieceShape::NoOpenDelimiter, look};
}

// Leaving out the last line end and the closing delimiter must not hide a part's last line from the scan.
void KWBBaseMimeEvents::ReportUnfinishedLine() {
    std::string_view text = *carry_;
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (Classify(text) == LineKind::Content) ReportAfterHeldLineEnd(*carry_);
}

}  // namespace kwb

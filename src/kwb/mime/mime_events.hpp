#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/mime/dash_line_index.hpp"
#include "kwb/mime/held_lines.hpp"
#include "kwb/mime/mime_entity.hpp"
#include "kwb/mime/open_boundaries.hpp"
#include "kwb/mime/run_of_pieces.hpp"

namespace kwb {

// What a level already knows of a piece that it hands on, so that the level inside need not look at its bytes again.
enum class PieceShape : uint8_t {
    Unknown,
    NoDashLine,  // no LF in it is followed by two dashes, so it holds no delimiter line of any level
    // No line in it that follows a LF is a delimiter line of a multipart that read its parts when it was looked at, but
    // perhaps those of one boundary: the code of the look of OpenBoundaries that comes with it tells which.
    NoOpenDelimiter,
    NoLineFeed,  // part of one line
    // Whole lines, each of which stands for two pieces: its line end (Unknown) and then its text (NoLineFeed), as in
    // "\r\nA\nB" for "\r\n", "A", "\n", "B". No text is longer than a line may be, and none begins with two dashes
    // unless it comes with the code of a look of OpenBoundaries that found none may delimit. Deep inside nested
    // multiparts, each level gets the lines that the levels outside held back as one such piece, rather than two pieces
    // a line.
    Lines,
    // As Lines, and the next piece, handed on at once, is a run that begins with the line end of the last text.
    LinesBeforeRun,
};

// Turns the bytes of one message or part into events: its header, and then either its body or, for a multipart, the
// begin, data and end of each part. Nothing is decoded, and only the header, one unfinished line and the lines held
// back to go on together are buffered.
//
// Offsets count from the start of the chunk being processed; a line that began in an earlier chunk has a negative one.
class KWBBaseMimeEvents {
public:
    static constexpr size_t kMaxHeaderBytes = 10000;
    // A longer line is not waited for: it is no delimiter, and a part gets it in pieces.
    static constexpr size_t kMaxLineBytes = 256 * 1024;
    // What all the levels at work on a thread keep of the lines that they wait for and of those that they hold back,
    // together: those of a deep nest, and of the messages attached inside it. A level that would keep more hands on
    // what it has of its line, which then delimits no part.
    static constexpr size_t kMaxHeldBytes = 16 << 20;

    // With `stopAfterHeaders`, the first header that is completed ends that ProcessData call. The caller goes on by
    // feeding the rest of the chunk, from the offset given to OnHeaders.
    explicit KWBBaseMimeEvents(bool stopAfterHeaders = false) : stopAfterHeaders_(stopAfterHeaders) {}
    virtual ~KWBBaseMimeEvents();

    KWBBaseMimeEvents(const KWBBaseMimeEvents&) = delete;
    KWBBaseMimeEvents& operator=(const KWBBaseMimeEvents&) = delete;

    // For each entity: Begin, its chunks (of any size, even empty), End. A new object has already begun.
    void Begin() { Reset(); }
    // `checkedAt` is the code of the look of OpenBoundaries at a piece of NoOpenDelimiter or Lines. A chunk cut at its
    // line ends is read as the pieces it stands for, each in a call of its own, would be.
    void ProcessData(std::string_view chunk, PieceShape shape = PieceShape::Unknown, uint64_t checkedAt = 0,
                     PieceRun::Cut cut = PieceRun::Cut::Whole);
    void ProcessData(PieceRun run) { ProcessData(run.bytes, PieceShape::Unknown, 0, run.cut); }
    void End();

    // What the levels at work on this thread keep now; see kMaxHeldBytes.
    static size_t HeldBytes();
    // Of the bytes that levels on this thread searched themselves for lines that may delimit their parts, to show that
    // the depth of a nest does not multiply them.
    static uint64_t BytesSearched();

    // Reads the parts of a multipart now, rather than a header, a body or what follows the closing delimiter.
    bool ReadsParts() const { return phase_ == Phase::Preamble || phase_ == Phase::Part; }

    // Whether a piece being handed to OnPartData stays as it is until this object is next called, wherever it lies:
    // a level that has to wait for its turn may then read the piece in place. Pieces of the chunk are not counted: they
    // last as long as the chunk does.
    bool Keeps(std::string_view piece) const;

protected:
    // Valid from OnHeaders on.
    const MimeEntity& Entity() const { return entity_; }

    // The boundaries that all levels of the message share. Without them, a level hands on no piece of NoOpenDelimiter,
    // and searches every such piece that it gets.
    void ShareBoundaries(OpenBoundaries& boundaries) { boundaries_ = &boundaries; }
    // Where the lines of two dashes lie in the chunk that the outermost level reads, for all levels of the message.
    void ShareDashLines(DashLineIndex& index) { dashLines_ = &index; }
    // A multipart that is done, or whose object goes, no longer reads its parts: called before `boundaries` goes.
    void LeaveParts();

    virtual void OnHeaders(ptrdiff_t bodyOffset) = 0;
    // The body of an entity that is not multipart: one call for each chunk, even when no byte is left of it.
    virtual void OnBody(PieceRun body, ptrdiff_t offset) = 0;

    // These two get the offset behind the delimiter line.
    virtual void OnFirstBoundary(ptrdiff_t offset) = 0;
    virtual void OnPartBegin(ptrdiff_t offset) = 0;
    // A part's bytes, in pieces, without the line end that precedes the next delimiter line. A run of Lines is always
    // cut at its line ends.
    virtual void OnPartData(PieceRun data, PieceShape shape, uint64_t checkedAt) = 0;
    // These two get the offset of the delimiter line.
    virtual void OnPartEnd(ptrdiff_t offset) = 0;
    virtual void OnLastBoundary(ptrdiff_t offset) = 0;
    // Whether the current part is itself read as a multipart, which the shape of its pieces spares a search.
    virtual bool PartsAreMultipart() const { return true; }
    // Whether anything reads the data of the current part: a part that nobody reads is only searched for its end. Once
    // nobody reads a part, nobody may read the parts behind it either until ProcessData returns.
    virtual bool PartIsRead() const { return true; }
    // A delimiter line between two parts that nobody reads: does what OnPartEnd at the line and then OnPartBegin behind
    // it would, which a scanner past its bound of parts may do for less.
    virtual void OnDelimiterOfUnreadParts(ptrdiff_t lineOffset, ptrdiff_t offset) {
        OnPartEnd(lineOffset);
        OnPartBegin(offset);
    }

    virtual void Reset();
    virtual void Finish() {}

private:
    enum class Phase { Headers, Body, Preamble, Part, Epilogue };
    // Whole lines of the part, in this chunk, that are not reported yet, and what is known of them.
    struct PendingRun {
        std::optional<std::string_view> bytes;
        bool hasDashLine = false;   // that the search of this level found, and no level looked at
        bool takenOnTrust = false;  // lines of a piece of NoOpenDelimiter, which were not searched

        bool IsOpen() const { return bytes.has_value(); }
        void ExtendTo(const char* end) { bytes = std::string_view(bytes->data(), end); }
    };
    enum class LineKind { Content, Delimiter, ClosingDelimiter };

    ptrdiff_t Offset() const;
    std::optional<std::string_view> ReadLine();
    void DropCarry();
    void ShortenLongLine();
    void PassOnPieceOfLongLine(std::string_view piece);
    void GiveUpWaitingForLine();
    void ChargeHeldBytes();

    bool FindRFC822Headers();
    void CollectHeaderLine(std::string_view line);
    void CompleteHeaders();
    std::string_view PieceOfHeaderEnd() const;

    void Read(std::string_view chunk, PieceShape shape);
    bool TakePieceOfLine(std::string_view piece, PieceShape shape);
    bool EndCarriedLine(std::string_view lineEnd);

    bool MayTakeLines(uint64_t checkedAt) const;
    void TakeLines(std::string_view lines, bool runFollows, uint64_t checkedAt);
    void ReadLines(std::string_view lines, uint64_t checkedAt);
    void ReadRunBehindTakenLine(std::string_view run, PieceShape shape);
    bool CanHoldLines(size_t bytes) const;
    bool HoldLine(std::string_view lineEnd, std::string_view text);
    void FlushLines(bool runFollows);

    void ScanMultipart();
    LineKind Classify(std::string_view lineText) const;
    void StepOverUnread();
    bool StepToPossibleDelimiter();
    void StepOverUnreadParts();
    bool IsRead() const;
    void BeginFirstPart();
    void AddPartLine(std::string_view line);
    bool ExtendRun();
    bool MustSearch() const;
    const char* FindDelimiterStart(std::string_view rest);
    const char* FindIndexedDelimiterStart(std::string_view rest);
    void EndPart(LineKind delimiter, size_t lineLength);
    // Hands on a piece that no level has looked at for delimiters of other levels.
    void HandOn(std::string_view data, PieceShape shape) { OnPartData({data, cut_}, shape, 0); }
    void ReportRun();
    struct RunShape {
        PieceShape shape = PieceShape::Unknown;
        uint64_t checkedAt = 0;
    };
    RunShape ShapeOfRun(const PendingRun& run) const;
    void ReportAfterHeldLineEnd(std::string_view text, bool mayHold = true);
    void ReportUnfinishedLine();

    MimeEntity entity_;
    Phase phase_ = Phase::Headers;
    bool stopAfterHeaders_;
    bool collectHeaders_ = true;
    std::string headerText_;
    std::string delimiterStart_;  // LF, two dashes and the boundary
    OpenBoundaries* boundaries_ = nullptr;
    DashLineIndex* dashLines_ = nullptr;
    bool boundaryOpen_ = false;  // this level's boundary is among them
    size_t openOutside_ = 0;     // of them when it opened, the levels outside this one

    std::string_view chunk_;
    PieceShape shape_ = PieceShape::Unknown;    // of the chunk
    PieceRun::Cut cut_ = PieceRun::Cut::Whole;  // of the chunk, and so of all that is handed on from it
    uint64_t checkedAt_ = 0;                    // of the chunk, if it is of NoOpenDelimiter
    size_t position_ = 0;                       // bytes of the chunk that have been read
    // The carry is one of two, and a line handed on from it stays in the other until the next call; strings are not
    // swapped, as a short one lies inside the object.
    std::string carries_[2];
    std::string* carry_ = &carries_[0];  // a line that began in an earlier chunk
    bool inLongLine_ = false;            // the carry holds only the end of its line
    PendingRun run_;
    std::string_view heldLineEnd_;  // belongs to the part unless a delimiter line comes next

    // Lines that go on as one piece, held back until something else is handed on or the call ends.
    HeldLines lines_;
    size_t chargedBytes_ = 0;      // of the room that this level keeps, to the thread
    bool lineOfRunTaken_ = false;  // the lines taken last ended with the first line of the run that comes now
};

}  // namespace kwb

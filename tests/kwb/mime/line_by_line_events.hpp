#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/mime/mime_events.hpp"

namespace kwb {

// The event reader as it was before each level learnt to take the pieces of the level outside without searching them
// again: every level reads every piece line by line. Kept to show that the pieces, offsets and events stayed the same.
class LineByLineMimeEvents {
public:
    static constexpr size_t kMaxHeaderBytes = KWBBaseMimeEvents::kMaxHeaderBytes;
    static constexpr size_t kMaxLineBytes = KWBBaseMimeEvents::kMaxLineBytes;

    // With `stopAfterHeaders`, the first header that is completed ends that ProcessData call. The caller goes on by
    // feeding the rest of the chunk, from the offset given to OnHeaders.
    explicit LineByLineMimeEvents(bool stopAfterHeaders = false) : stopAfterHeaders_(stopAfterHeaders) {}
    virtual ~LineByLineMimeEvents() = default;

    LineByLineMimeEvents(const LineByLineMimeEvents&) = delete;
    LineByLineMimeEvents& operator=(const LineByLineMimeEvents&) = delete;

    // For each entity: Begin, its chunks (of any size, even empty), End. A new object has already begun.
    void Begin() { Reset(); }
    void ProcessData(std::string_view chunk);
    void End();

protected:
    // Valid from OnHeaders on.
    const MimeEntity& Entity() const { return entity_; }

    virtual void OnHeaders(ptrdiff_t bodyOffset) = 0;
    // The body of an entity that is not multipart: one call for each chunk, even when no byte is left of it.
    virtual void OnBody(std::string_view data, ptrdiff_t offset) = 0;

    // These two get the offset behind the delimiter line.
    virtual void OnFirstBoundary(ptrdiff_t offset) = 0;
    virtual void OnPartBegin(ptrdiff_t offset) = 0;
    // A part's bytes, in pieces, without the line end that precedes the next delimiter line.
    virtual void OnPartData(std::string_view data) = 0;
    // These two get the offset of the delimiter line.
    virtual void OnPartEnd(ptrdiff_t offset) = 0;
    virtual void OnLastBoundary(ptrdiff_t offset) = 0;

    virtual void Reset();
    virtual void Finish() {}

private:
    enum class Phase { Headers, Body, Preamble, Part, Epilogue };
    enum class LineKind { Content, Delimiter, ClosingDelimiter };

    ptrdiff_t Offset() const { return static_cast<ptrdiff_t>(position_); }
    std::optional<std::string_view> ReadLine();
    void DropCarry();
    void ShortenLongLine();
    void PassOnPieceOfLongLine(std::string_view piece);

    bool FindRFC822Headers();
    void CollectHeaderLine(std::string_view line);
    void CompleteHeaders();

    void ScanMultipart();
    LineKind Classify(std::string_view lineText) const;
    void BeginFirstPart();
    void AddPartLine(std::string_view line);
    void ExtendRun();
    void EndPart(LineKind delimiter, size_t lineLength);
    void ReportRun();
    void ReportAfterHeldLineEnd(std::string_view text);
    void ReportUnfinishedLine();

    MimeEntity entity_;
    Phase phase_ = Phase::Headers;
    bool stopAfterHeaders_;
    bool collectHeaders_ = true;
    std::string headerText_;
    std::string delimiterStart_;  // LF, two dashes and the boundary

    std::string_view chunk_;
    size_t position_ = 0;                  // bytes of the chunk that have been read
    std::string carry_;                    // a line that began in an earlier chunk
    bool inLongLine_ = false;              // the carry holds only the end of its line
    std::optional<std::string_view> run_;  // whole lines of the part, in this chunk, that are not reported yet
    std::string_view heldLineEnd_;         // belongs to the part unless a delimiter line comes next
};

}  // namespace kwb

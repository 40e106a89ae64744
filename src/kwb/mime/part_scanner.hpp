#pragma once

#include <memory>

#include "kwb/mime/chunk_decoder.hpp"
#include "kwb/mime/mime_events.hpp"
#include "kwb/mime/mime_parser_events.hpp"
#include "kwb/mime/part_walk.hpp"

namespace kwb {

// Scans one entity, opens a child scanner for each of its parts or for the message it embeds, and reports all that
// they find to one parser.
//
// A scanner's level grows with each child it opens, and the child starts from there: the limits bound depth and
// siblings together. What lies beyond them is dropped silently. The levels share one PartWalk, so that how deep they
// go costs heap, not stack.
class KWBRecursiveMimePartScanner final : public KWBBaseMimeEvents {
public:
    using Role = MimeRole;

    static constexpr int kMaxPartLevel = 100;
    static constexpr int kMaxEmbeddedMessageLevel = 51;

    // The root of a message, with a walk of its own.
    KWBRecursiveMimePartScanner(IMimeParser& parser, Role role, int level, bool stopAfterHeaders = false);
    ~KWBRecursiveMimePartScanner() override;

    // For a root: ProcessData of a chunk, read as a step of the walk, so that a message read from inside another
    // walk, deep in the stack, takes little more of it.
    void ProcessRun(PieceRun chunk) { walk_.FeedRoot(*this, chunk); }

private:
    friend class PartWalk;

    KWBRecursiveMimePartScanner(IMimeParser& parser, Role role, int level, PartWalk& walk);

    void OnHeaders(ptrdiff_t bodyOffset) override;
    void OnBody(PieceRun body, ptrdiff_t offset) override;
    void OnFirstBoundary(ptrdiff_t offset) override;
    void OnPartBegin(ptrdiff_t offset) override;
    void OnPartData(PieceRun data, PieceShape shape, uint64_t checkedAt) override;
    void OnPartEnd(ptrdiff_t offset) override;
    void OnLastBoundary(ptrdiff_t offset) override;
    bool PartsAreMultipart() const override { return child_ && child_->ReadsParts(); }
    // A child may still be waiting to be opened.
    bool PartIsRead() const override { return child_ || !walk_.MayDoNow(); }
    void OnDelimiterOfUnreadParts(ptrdiff_t lineOffset, ptrdiff_t offset) override;
    void Reset() override;
    void Finish() override;

    void ReportBegin(ptrdiff_t bodyOffset);
    void CreateChild(Role role, int maxLevel);
    void CloseChild();

    IMimeParser& parser_;
    const Role role_;
    int level_;
    bool begun_ = false;
    KWBChunkDecoder embeddedDecoder_;
    std::unique_ptr<PartWalk> ownWalk_;  // the root's
    PartWalk& walk_;
    std::unique_ptr<KWBRecursiveMimePartScanner> child_;
};

// A step that nobody has to wait for, which most are, is done first, and an event goes straight to the parser.
void PartWalk::Do(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset, PieceRun data, bool kept) {
    if (!MayDoNow()) return Submit(action, scanner, offset, data, kept);
    if (action >= Action::BodyStart) return Tell(action, scanner, offset, data);
    DoNow(action, scanner, offset, data, kept);
}

[[gnu::always_inline]] inline void PartWalk::Tell(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset,
                                                  PieceRun data) {
    IMimeParser& parser = scanner.parser_;
    const MimeEntity& entity = scanner.Entity();
    switch (action) {
        case Action::BodyStart:
            return parser.OnBodyStart(offset);
        case Action::EmbeddedMessage:
            return parser.OnEmbeddedMessage();
        case Action::Headers:
            return parser.OnHeaders(entity, offset);
        case Action::MessageBegin:
            return parser.OnMessageBegin(entity, offset);
        case Action::PartBegin:
            return parser.OnPartBegin(entity, offset);
        case Action::MessageEnd:
            return parser.OnMessageEnd();
        case Action::PartEnd:
            return parser.OnPartEnd();
        case Action::PreambleEnd:
            return parser.OnPreambleEnd(entity, offset);
        case Action::MultipartPartBegin:
            return parser.OnMultipartPartBegin(entity, offset);
        case Action::MultipartPartEnd:
            return parser.OnMultipartPartEnd(entity, offset);
        case Action::Epilogue:
            return parser.OnEpilogue(entity, offset);
        case Action::BodyData:
            return parser.OnBodyRun(data, offset);
        default:
            return;
    }
}

}  // namespace kwb

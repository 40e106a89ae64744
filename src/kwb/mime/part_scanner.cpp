#include "kwb/mime/part_scanner.hpp"

#include <utility>

namespace kwb {

using Action = PartWalk::Action;

KWBRecursiveMimePartScanner::KWBRecursiveMimePartScanner(IMimeParser& parser, Role role, int level,
                                                         bool stopAfterHeaders)
    : KWBBaseMimeEvents(stopAfterHeaders),
      parser_(parser),
      role_(role),
      level_(level),
      ownWalk_(std::make_unique<PartWalk>()),
      walk_(*ownWalk_) {
    ShareBoundaries(walk_.Boundaries());
    ShareDashLines(walk_.DashLines());
}

KWBRecursiveMimePartScanner::KWBRecursiveMimePartScanner(IMimeParser& parser, Role role, int level, PartWalk& walk)
    : parser_(parser), role_(role), level_(level), walk_(walk) {
    ShareBoundaries(walk_.Boundaries());
    ShareDashLines(walk_.DashLines());
}

// Children go one at a time, so that a deep chain takes no stack. The root's walk goes before its base.
KWBRecursiveMimePartScanner::~KWBRecursiveMimePartScanner() {
    while (child_) child_ = std::move(child_->child_);
    LeaveParts();
}

void KWBRecursiveMimePartScanner::OnHeaders(ptrdiff_t bodyOffset) {
    walk_.Do(Action::BodyStart, *this, bodyOffset);
    const ContentType& type = Entity().contentType;
    if (type.IsEmbeddedMessageType()) {
        walk_.Do(Action::EmbeddedMessage, *this);
        embeddedDecoder_.SetEncoding(Entity().headers);
        walk_.Open(*this, Role::Message, kMaxEmbeddedMessageLevel);
        return;
    }
    if (role_ == Role::Message || !type.IsMultipart()) ReportBegin(bodyOffset);
    if (type.IsEmbeddedHeadersType()) walk_.Do(Action::EmbeddedMessage, *this);
}

void KWBRecursiveMimePartScanner::ReportBegin(ptrdiff_t bodyOffset) {
    walk_.Do(Action::Headers, *this, bodyOffset);
    begun_ = true;
    walk_.Do(role_ == Role::Message ? Action::MessageBegin : Action::PartBegin, *this, bodyOffset);
}

// The child is looked for when the step comes: it may be waiting to be opened.
void KWBRecursiveMimePartScanner::OnBody(PieceRun body, ptrdiff_t offset) {
    if (!Entity().contentType.IsEmbeddedMessageType()) {
        if (begun_) walk_.Do(Action::BodyData, *this, offset, body);
    } else if (embeddedDecoder_.PassesThrough()) {
        walk_.Do(Action::FeedChild, *this, offset, body);
    } else {
        // The decoder writes each piece where it wrote the last, and decodes each as it would in a call of its own.
        body.ForEachPiece([&](std::string_view piece) {
            walk_.Do(Action::FeedChild, *this, offset, {embeddedDecoder_.Decode(piece)});
        });
    }
}

void KWBRecursiveMimePartScanner::OnFirstBoundary(ptrdiff_t offset) { walk_.Do(Action::PreambleEnd, *this, offset); }

// The level only grows, so a scanner past the bound of parts opens no more children, and need not ask.
void KWBRecursiveMimePartScanner::OnPartBegin(ptrdiff_t offset) {
    if (level_ < kMaxPartLevel) walk_.Open(*this, Role::Part, kMaxPartLevel);
    walk_.Do(Action::MultipartPartBegin, *this, offset);
}

void KWBRecursiveMimePartScanner::OnPartData(PieceRun data, PieceShape shape, uint64_t checkedAt) {
    walk_.Feed(*this, data, shape, checkedAt);
}

void KWBRecursiveMimePartScanner::OnPartEnd(ptrdiff_t offset) {
    CloseChild();
    walk_.Do(Action::MultipartPartEnd, *this, offset);
}

// Between parts that nobody reads, the scanner is past its bound of parts and nothing waits, so that there is no child
// to close or open and the parser may hear of the line at once.
void KWBRecursiveMimePartScanner::OnDelimiterOfUnreadParts(ptrdiff_t lineOffset, ptrdiff_t offset) {
    parser_.OnMultipartPartEnd(Entity(), lineOffset);
    parser_.OnMultipartPartBegin(Entity(), offset);
}

void KWBRecursiveMimePartScanner::OnLastBoundary(ptrdiff_t offset) { walk_.Do(Action::Epilogue, *this, offset); }

void KWBRecursiveMimePartScanner::Reset() {
    KWBBaseMimeEvents::Reset();
    begun_ = false;
    child_.reset();
}

// What this scanner asked for before has been done by now, so the child is there if it was opened.
void KWBRecursiveMimePartScanner::Finish() {
    if (child_) {
        CloseChild();
    } else if (std::exchange(begun_, false)) {
        walk_.Do(role_ == Role::Message ? Action::MessageEnd : Action::PartEnd, *this);
    }
}

void KWBRecursiveMimePartScanner::CreateChild(Role role, int maxLevel) {
    if (level_ < maxLevel) child_.reset(new KWBRecursiveMimePartScanner(parser_, role, ++level_, walk_));
}

// Where nothing waits, the scanner's child is known to be there or not.
void KWBRecursiveMimePartScanner::CloseChild() {
    if (!child_ && walk_.MayDoNow()) return;
    walk_.Close(*this);
}

}  // namespace kwb

#include "kwb/mime/part_scanner.hpp"

#include <utility>

namespace kwb {

KWBRecursiveMimePartScanner::KWBRecursiveMimePartScanner(IMimeParser& parser, Role role, int level,
                                                         bool stopAfterHeaders)
    : KWBBaseMimeEvents(stopAfterHeaders), parser_(parser), role_(role), level_(level) {}

void KWBRecursiveMimePartScanner::OnHeaders(ptrdiff_t bodyOffset) {
    parser_.OnBodyStart(bodyOffset);
    const ContentType& type = Entity().contentType;
    if (type.IsEmbeddedMessageType()) {
        parser_.OnEmbeddedMessage();
        embeddedDecoder_.SetEncoding(Entity().headers);
        OpenChild(Role::Message, kMaxEmbeddedMessageLevel);
        return;
    }
    if (role_ == Role::Message || !type.IsMultipart()) ReportBegin(bodyOffset);
    if (type.IsEmbeddedHeadersType()) parser_.OnEmbeddedMessage();
}

void KWBRecursiveMimePartScanner::ReportBegin(ptrdiff_t bodyOffset) {
    parser_.OnHeaders(Entity(), bodyOffset);
    begun_ = true;
    if (role_ == Role::Message) {
        parser_.OnMessageBegin(Entity(), bodyOffset);
    } else {
        parser_.OnPartBegin(Entity(), bodyOffset);
    }
}

void KWBRecursiveMimePartScanner::OnBody(std::string_view data, ptrdiff_t offset) {
    if (child_) {
        child_->ProcessData(embeddedDecoder_.Decode(data));
    } else if (begun_) {
        parser_.OnBodyData(data, offset);
    }
}

void KWBRecursiveMimePartScanner::OnFirstBoundary(ptrdiff_t offset) { parser_.OnPreambleEnd(Entity(), offset); }

void KWBRecursiveMimePartScanner::OnPartBegin(ptrdiff_t offset) {
    OpenChild(Role::Part, kMaxPartLevel);
    parser_.OnMultipartPartBegin(Entity(), offset);
}

void KWBRecursiveMimePartScanner::OnPartData(std::string_view data, PieceShape shape) {
    if (child_) child_->ProcessData(data, shape);
}

void KWBRecursiveMimePartScanner::OnPartEnd(ptrdiff_t offset) {
    if (child_) CloseChild();
    parser_.OnMultipartPartEnd(Entity(), offset);
}

void KWBRecursiveMimePartScanner::OnLastBoundary(ptrdiff_t offset) { parser_.OnEpilogue(Entity(), offset); }

void KWBRecursiveMimePartScanner::Reset() {
    KWBBaseMimeEvents::Reset();
    begun_ = false;
    child_.reset();
}

void KWBRecursiveMimePartScanner::Finish() {
    if (child_) {
        CloseChild();
    } else if (std::exchange(begun_, false)) {
        role_ == Role::Message ? parser_.OnMessageEnd() : parser_.OnPartEnd();
    }
}

void KWBRecursiveMimePartScanner::OpenChild(Role role, int maxLevel) {
    if (level_ < maxLevel) child_ = std::make_unique<KWBRecursiveMimePartScanner>(parser_, role, ++level_);
}

void KWBRecursiveMimePartScanner::CloseChild() {
    child_->End();
    child_.reset();
}

}  // namespace kwb

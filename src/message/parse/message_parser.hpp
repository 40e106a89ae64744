#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "kwb/mime/mime_parser.hpp"
#include "message/parse/attachment_reader.hpp"
#include "message/parse/image_reader.hpp"
#include "message/parse/parse_context.hpp"
#include "message/parse/text_collectors.hpp"

namespace VORNSDK {

// Decides what each part of a message is, and hands its decoded content to whatever reads that kind of part. Rules see
// the text piece by piece as it comes, so what they match depends on where the pieces are cut.
class CMyMimeParser final : public kwb::KWBMimeParser {
public:
    // For the message that the host handed in. It stops behind the message's header; see KWBBaseMimeEvents.
    CMyMimeParser(ParseContext& context, TextCollectors& collectors);

    // No part has held anything but blanks and line breaks so far.
    bool IsBodyBlank() const { return blankBody_; }
    ImageState GetImageState() const { return images_.State(); }

private:
    enum class PartKind { Other, Attachment, Image, PlainText, Html };

    // How deep an attached message lies.
    struct Nesting {
        int messages = 0;
        ImageSource source = ImageSource::Message;
    };

    CMyMimeParser(ParseContext& context, TextCollectors* collectors, Nesting nesting);

    void OnHeaders(const kwb::MimeEntity& entity, ptrdiff_t position) override;
    void OnMessageBegin(const kwb::MimeEntity& entity, ptrdiff_t) override { BeginEntity(entity); }
    void OnPartBegin(const kwb::MimeEntity& entity, ptrdiff_t) override { BeginEntity(entity); }
    void OnMessageEnd() override { EndEntity(); }
    void OnPartEnd() override { EndEntity(); }
    void OnBodyData(std::string_view data, ptrdiff_t position) override;
    void OnBodyRun(kwb::PieceRun body, ptrdiff_t position) override;
    void OnDecodedData(std::string_view data) override;

    void BeginEntity(const kwb::MimeEntity& entity);
    bool BeginAttachment(const kwb::MimeEntity& entity, FileName file);
    void BeginText(const kwb::ContentType& contentType);
    void OnText(std::string_view text);
    void EndEntity();
    std::unique_ptr<kwb::KWBMimeParser> MakeNestedParser() const;

    ParseContext& context_;
    TextCollectors* const collectors_;  // null for an attached message
    const Nesting nesting_;
    AttachmentReader attachments_;
    ImageReader images_;

    bool blankBody_ = true;
    bool htmlSeen_ = false;
    uint32_t textParts_ = 0;

    PartKind part_ = PartKind::Other;
    uint32_t textPartSize_ = 0;
};

}  // namespace VORNSDK

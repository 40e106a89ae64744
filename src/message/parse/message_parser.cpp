#include "message/parse/message_parser.hpp"

#include <algorithm>
#include <utility>

#include "message/signature/rule_instances.hpp"

namespace VORNSDK {
namespace {

// Attached messages are bounded like embedded ones. Each level goes over the bytes inside it once more.
constexpr int kMaxNestedMessages = kwb::KWBRecursiveMimePartScanner::kMaxEmbeddedMessageLevel;

// Later text parts mostly repeat the first ones in another form.
constexpr uint32_t kMaxSampledParts = 2;

bool IsBlankText(std::string_view data) { return data.find_first_not_of("\r\n ") == data.npos; }

}  // namespace

CMyMimeParser::CMyMimeParser(ParseContext& context, TextCollectors& collectors)
    : CMyMimeParser(context, &collectors, {}) {}

CMyMimeParser::CMyMimeParser(ParseContext& context, TextCollectors* collectors, Nesting nesting)
    : KWBMimeParser(/*stopAfterHeaders=*/nesting.messages == 0),
      context_(context),
      collectors_(collectors),
      nesting_(nesting),
      attachments_(context, [this] { return MakeNestedParser(); }),
      images_(context.signature, PassMode::Full, nesting.source) {}

void CMyMimeParser::OnHeaders(const kwb::MimeEntity& entity, ptrdiff_t position) {
    context_.signature.Rules().FeedPartHeaders(entity);
    if (collectors_ && collectors_->messageIds) collectors_->messageIds->Scan(entity.headers.Text());
    KWBMimeParser::OnHeaders(entity, position);
}

// A part that names a file is never text, whatever its type.
void CMyMimeParser::BeginEntity(const kwb::MimeEntity& entity) {
    part_ = PartKind::Other;
    const std::optional<FileName> file = GetAttachmentName(entity.headers);
    if (file && BeginAttachment(entity, *file)) {
        part_ = PartKind::Attachment;
    } else if (images_.Begin(entity, file)) {
        part_ = PartKind::Image;
    } else if (!file) {
        BeginText(entity.contentType);
    }
}

bool CMyMimeParser::BeginAttachment(const kwb::MimeEntity& entity, FileName file) {
    const CSettings& settings = context_.signature.Settings();
    if (!settings.IsVodEnabled()) return false;
    file.extension = EffectiveExtension(entity, file.extension, settings);
    if (IsImageType(file.extension, entity.contentType.type, entity.contentType.subtype)) return false;
    return attachments_.Begin(std::move(file));
}

void CMyMimeParser::BeginText(const kwb::ContentType& contentType) {
    if (!contentType.type.empty() && contentType.type != "text") return;
    const bool isHtml = contentType.subtype == "html";
    if (!isHtml && !contentType.subtype.empty() && contentType.subtype != "plain") return;

    part_ = isHtml ? PartKind::Html : PartKind::PlainText;
    htmlSeen_ |= isHtml;
    ++textParts_;
    textPartSize_ = 0;
}

void CMyMimeParser::OnBodyData(std::string_view data, ptrdiff_t position) {
    const bool wanted = part_ == PartKind::Image ? images_.WantsData() : part_ != PartKind::Other;
    if (wanted || blankBody_) KWBMimeParser::OnBodyData(data, position);
}

// An attached message reads the pieces of a run as the run says, so its pieces need not be handed over one by one.
void CMyMimeParser::OnBodyRun(kwb::PieceRun body, ptrdiff_t position) {
    if (part_ != PartKind::Attachment || !DecodesAsIs()) return KWBMimeParser::OnBodyRun(body, position);
    blankBody_ = blankBody_ && IsBlankText(body.bytes);
    attachments_.OnAttachmentData(body);
}

void CMyMimeParser::OnDecodedData(std::string_view data) {
    blankBody_ = blankBody_ && IsBlankText(data);
    if (part_ == PartKind::Attachment) {
        attachments_.OnAttachmentData({data});
    } else if (part_ == PartKind::Image) {
        images_.OnImageData(data);
    } else if (part_ != PartKind::Other && !data.empty()) {
        OnText(data);
    }
}

void CMyMimeParser::OnText(std::string_view text) {
    context_.signature.Rules().FeedText(text, /*beginsPart=*/textPartSize_ == 0);
    textPartSize_ += static_cast<uint32_t>(text.size());
    context_.textSize += static_cast<uint32_t>(text.size());
    context_.largestTextPartSize = std::max(context_.largestTextPartSize, textPartSize_);

    if (!collectors_) return;
    collectors_->urls.ScanText(text, part_ == PartKind::Html ? TextKind::Html : TextKind::Plain);
    collectors_->sampler.SampleBodyText(text);
    if (part_ == PartKind::PlainText && collectors_->messageIds) collectors_->messageIds->Scan(text);
}

// Comes for multipart messages and for parts that are no text as well, so rules see more ends than beginnings.
void CMyMimeParser::EndEntity() {
    const PartKind part = std::exchange(part_, PartKind::Other);
    if (part == PartKind::Attachment) return attachments_.OnAttachmentEnd();
    if (part == PartKind::Image && images_.End()) return;
    if (collectors_ && (textParts_ >= kMaxSampledParts || htmlSeen_)) collectors_->sampler.Stop();
    context_.signature.Rules().EndPart();
}

std::unique_ptr<kwb::KWBMimeParser> CMyMimeParser::MakeNestedParser() const {
    const bool archived = attachments_.IsInArchiveEntry() || nesting_.source == ImageSource::ArchivedMessage;
    const Nesting nesting{.messages = nesting_.messages + 1,
                          .source = archived ? ImageSource::ArchivedMessage : ImageSource::AttachedMessage};
    if (nesting.messages > kMaxNestedMessages) return nullptr;
    return std::unique_ptr<CMyMimeParser>(new CMyMimeParser(context_, nullptr, nesting));
}

}  // namespace VORNSDK

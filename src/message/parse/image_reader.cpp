#include "message/parse/image_reader.hpp"

#include <utility>

#include "image/fingerprint/image_handler.hpp"
#include "kwb/text/key_value_list.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMaxImagesWithAttachedMessages = 10;

// The Center limits the images of each message, but a small zip can hold any number of messages, and a hostile image
// costs a second or two.
bool HasRoomForAttachedImages(const CMessageSignature& signature) {
    uint64_t pixels = 0;
    for (const auto& image : signature.images) pixels += image->DecodedPixels();
    return signature.images.size() < kMaxImagesWithAttachedMessages && pixels < CMyImageHandler::kMaxPixelsPerFile;
}

// It needs a Content-ID, which makes it inline, or a disposition.
std::optional<ImagePart> AsImagePart(const kwb::MimeEntity& entity, const std::optional<FileName>& file) {
    if (!IsImageType(file ? file->extension : std::string_view(), entity.contentType.type,
                     entity.contentType.subtype)) {
        return std::nullopt;
    }
    ImagePart part = file ? ImagePart{file->name, file->extension} : ImagePart{};
    if (entity.headers.Has("Content-ID")) return part;

    const std::optional<std::string> disposition = entity.headers.GetValue("Content-Disposition");
    if (!disposition) return std::nullopt;
    part.attached = kwb::CKeyValueList(*disposition).GetString("attachment").has_value();
    return part;
}

}  // namespace

ImageReader::ImageReader(CMessageSignature& signature, PassMode pass, ImageSource source)
    : signature_(signature),
      source_(source),
      collector_(signature.Settings(), pass, pass == PassMode::Image ? signature.imageState : ImageState::None,
                 source) {}

bool ImageReader::Begin(const kwb::MimeEntity& entity, const std::optional<FileName>& file) {
    following_ = wantsData_ = false;
    std::optional<ImagePart> part = collector_.IsEnabled() ? AsImagePart(entity, file) : std::nullopt;
    if (!part) return false;
    if (source_ == ImageSource::Message || HasRoomForAttachedImages(signature_)) {
        following_ = wantsData_ = collector_.BeginImage(std::move(*part));
    }
    return true;
}

void ImageReader::OnImageData(std::string_view bytes) {
    if (wantsData_ && !bytes.empty()) wantsData_ = collector_.AddImageData(bytes);
}

bool ImageReader::End() {
    wantsData_ = false;
    if (!std::exchange(following_, false)) return false;
    if (kwb::CRefCount<CImageInfo> image = collector_.FinishImage()) {
        image->AddImageValues(signature_.Values(FeatureKind::Image));
        signature_.images.push_back(std::move(image));
    }
    return true;
}

}  // namespace VORNSDK

#include "message/parse/image_pass.hpp"

#include <array>

#include "kwb/mime/mime_parser.hpp"
#include "message/parse/image_reader.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {
namespace {

// Decodes nothing but images. The rules have seen the whole message already, and attachments are not opened again.
class ImagePassParser final : public kwb::KWBMimeParser {
public:
    explicit ImagePassParser(CMessageSignature& signature)
        : images_(signature, PassMode::Image, ImageSource::Message) {}

private:
    void OnMessageBegin(const kwb::MimeEntity& entity, ptrdiff_t position) override { OnPartBegin(entity, position); }
    void OnPartBegin(const kwb::MimeEntity& entity, ptrdiff_t) override {
        images_.Begin(entity, GetAttachmentName(entity.headers));
    }
    void OnBodyData(std::string_view data, ptrdiff_t position) override {
        if (images_.WantsData()) KWBMimeParser::OnBodyData(data, position);
    }
    void OnDecodedData(std::string_view data) override { images_.OnImageData(data); }
    void OnMessageEnd() override { images_.End(); }
    void OnPartEnd() override { images_.End(); }

    ImageReader images_;
};

}  // namespace

bool HasDeferredImages(const CMessageSignature& signature) {
    return ImageQueryMode{signature.Settings().GetImageQueryMode()} == ImageQueryMode::SecondQuery &&
           (signature.imageState != ImageState::None || !signature.images.empty());
}

void ProcessImages(IStream& stream, CMessageSignature& signature) {
    ImagePassParser parser(signature);
    std::array<char, kStreamChunkSize> buffer;
    stream.Seek(0);
    while (const size_t count = stream.Read(buffer)) parser.Root().ProcessData({buffer.data(), count});
    parser.Root().End();
    stream.Seek(0);
}

}  // namespace VORNSDK

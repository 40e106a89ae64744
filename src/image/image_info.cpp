/*
 * Keeps the bytes of one image part until they are decoded, and after that just its fingerprints
 * and sizes. The body is filled through Body() before DecodeImage reads it. AddImageValues then
 * turns the results into feature values, each tagged with the kind, so ClassifyKind has to run
 * earlier or the tag stays Unknown.
 */
#include "image/image_info.hpp"

#include <utility>

#include "image/decode/any_image_decoder.hpp"
#include "image/fingerprint/image_handler.hpp"
#include "kwb/base/trace.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

namespace {

// With the numbers by which the Center knows them.
constexpr struct {
    uint8_t kind;
    std::vector<CImageResult> ImageResults::*results;
} kResultLists[] = {{1, &ImageResults::moments}, {2, &ImageResults::textLines}, {3, &ImageResults::stretches}};

// Any other result passes without a trace.
bool IsFailure(ImageLib::Result result) {
    using enum ImageLib::Result;
    return result == UnknownFormat || result == Error || result == TooShort;
}

}  // namespace

CImageInfo::CImageInfo(const CSettings& settings, ImagePart part)
    : part_(std::move(part)),
      body_(size_t{settings.Config().image.inMemoryThresholdKb} * 1024,
            {.directory = settings.Config().folders.imageTemp, .prefix = "qvm_", .suffix = "tmp"}) {}

// Both sides must exceed a limit, and strictly: with big limits of 200 by 200, an image of 200 by
// 500 is not Big and goes on to the small test.
void CImageInfo::ClassifyKind(uint32_t width, uint32_t height, const ImageSelection& limits) {
    if (width > limits.bigWidth && height > limits.bigHeight) {
        kind_ = ImageKind::Big;
    } else if (width > limits.smallWidth && height > limits.smallHeight) {
        kind_ = ImageKind::Small;
    } else {
        kind_ = ImageKind::Other;
    }
}

void CImageInfo::DecodeImage(const CSettings& settings) {
    const std::string_view body = body_.GetData();
    // The length, pixel count and results keep their initial values here.
    if (body.empty()) {
        kwb::KwbTrace("DecodeImage failed to get image body\n");
        return;
    }
    bodyLength_ = static_cast<uint32_t>(body.size());
    CMyImageHandler handler(settings.Ext().image, results_);
    // A failure is only traced. What was fingerprinted before it is kept, and the body is still
    // dropped.
    if (IsFailure(ImageLib::AnyImageDecoder(handler).Decode(body))) {
        kwb::KwbTrace("DecodeImage failed to decode the input file\n");
    }
    decodedPixels_ = handler.PixelCount();
    // The record lives as long as the host keeps the result; its file need not.
    body_.Clear();
}

void CImageInfo::AddImageValues(CFeatureTextSet& values) const {
    for (const auto& list : kResultLists) {
        for (const CImageResult& result : results_.*list.results) {
            const FingerprintOrigin origin = {
                .listKind = list.kind,
                .index = static_cast<uint8_t>(result.id),
                .variant = result.pipeline == PipelineKind::Bilateral,
                .variantMode = static_cast<uint32_t>(result.level),
                .imageMode = static_cast<uint32_t>(kind_),
                .imageFlag = part_.attached,
            };
            CImageSettings::AddImageValues(origin, result.fingerprints, values);
        }
    }
}

}  // namespace VORNSDK

/*
 * Takes in the images of a message one at a time, measures each as soon as its bytes allow, and
 * decodes only those whose fingerprints are wanted. For each image, BeginImage comes first, then
 * AddImageData for each piece, then FinishImage. What is wanted depends on the query mode, the
 * pass, the image's kind and the state, which builds up over all images and can also end the
 * collection early.
 */
#include "image/image_collector.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "image/decode/any_image_decoder.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

namespace {

constexpr std::string_view kImageExtensions[] = {"gif", "jpg", "jpeg", "bmp", "png"};
constexpr std::string_view kImageSubtypes[] = {"gif", "jpg", "jpeg", "pjpeg", "bmp", "x-ms-bmp", "x-png", "png"};

// Each attempt to measure an image reads it from its start. Beyond this size one is made only when it has doubled.
constexpr size_t kEagerlyMeasuredBytes = 64 * 1024;

bool StartsWithAny(std::string_view text, std::span<const std::string_view> prefixes) {
    return std::ranges::any_of(prefixes,
                               [text](std::string_view prefix) { return kwb::StartsWithNoCase(text, prefix); });
}

// Nothing while more bytes may still tell. What is no image at all has the size 0.
std::optional<ImageLib::ImageSize> GetDimensions(std::string_view body) {
    using namespace ImageLib;
    if (body.empty()) {
        kwb::KwbTrace("GetDimensions failed to get image body\n");
        return ImageSize{};
    }
    const ImageFormat format = SniffImageFormat(body);
    if (format == ImageFormat::Unknown) return ImageSize{};
    const std::unique_ptr<ImageDecoder> decoder = CreateDecoder(format);
    // A failure here may only mean that the header is still incomplete, so the kind stays Unknown
    // and a later attempt can succeed.
    if (!decoder || decoder->Open(body) != Result::Ok || decoder->NextImage() != Result::Ok) return std::nullopt;
    return decoder->Size();
}

}  // namespace

// Names match by their beginning and without regard to case, so the extension "PNG_large" counts.
// Without a matching extension, both type and subtype must fit.
bool IsImageType(std::string_view extension, std::string_view type, std::string_view subtype) {
    return StartsWithAny(extension, kImageExtensions) ||
           (kwb::StartsWithNoCase(type, "image") && StartsWithAny(subtype, kImageSubtypes));
}

// An image pass never reaches SmallGroup by itself, since only a full pass adds up tile sizes. It
// has to be given that state here.
ImageCollector::ImageCollector(const CSettings& settings, PassMode pass, ImageState state, ImageSource source)
    : settings_(settings),
      limits_(settings.Ext().image.selection),
      mode_(static_cast<ImageQueryMode>(settings.GetImageQueryMode())),
      pass_(pass),
      inArchiveEntry_(source == ImageSource::ArchivedMessage),
      state_(state) {}

// Goes ahead only if it returns true: the other two calls use image_ without a check.
bool ImageCollector::BeginImage(ImagePart part) {
    if (HasEnoughImages()) return false;
    image_ = kwb::MakeRef<CImageInfo>(settings_, std::move(part));
    measuredSize_ = 0;
    return true;
}

bool ImageCollector::AddImageData(std::string_view bytes) {
    // Asked before writing, to refuse bytes for an image already ruled out, and again at the end,
    // because Measure may have settled the kind.
    const auto wantsData = [this] { return image_->Kind() == ImageKind::Unknown || WantsFingerprints(); };
    if (!wantsData()) return false;

    image_->Body().Write(bytes);
    const size_t size = image_->Body().Size();
    // If the last attempt was at 60 KiB, a body of 100 KiB waits, and the next attempt comes at
    // 120 KiB or more.
    if (image_->Kind() == ImageKind::Unknown && (size <= kEagerlyMeasuredBytes || size >= 2 * measuredSize_)) Measure();
    return wantsData();
}

kwb::CRefCount<CImageInfo> ImageCollector::FinishImage() {
    // Catches bytes that the doubling rule left unmeasured. If none came since the last attempt,
    // another would read the same data.
    if (image_->Kind() == ImageKind::Unknown && image_->Body().Size() > measuredSize_) Measure();
    // Must be asked before the exchange empties image_.
    const bool wanted = WantsFingerprints();
    kwb::CRefCount<CImageInfo> image = std::exchange(image_, {});
    if (!wanted) return {};
    image->DecodeImage(settings_);
    return image;
}

// Small images never end a full pass, because a big one may still follow.
bool ImageCollector::HasEnoughImages() const {
    if (state_ == ImageState::BigImage) {
        // One big image settles that an image pass is worth it.
        if (pass_ == PassMode::Full && mode_ == ImageQueryMode::SecondQuery) return true;
        return bigCount_ >= limits_.maxBigImages;
    }
    return pass_ == PassMode::Image && state_ == ImageState::SmallGroup && smallCount_ >= limits_.maxSmallImages;
}

bool ImageCollector::WantsFingerprints() const {
    const bool withFirstQuery = mode_ == ImageQueryMode::FirstQuery;
    const bool withSecondQuery = mode_ == ImageQueryMode::SecondQuery && pass_ == PassMode::Image;
    switch (image_->Kind()) {
        case ImageKind::Big:
            // The image pass opens no archives.
            return withFirstQuery || withSecondQuery || inArchiveEntry_;
        case ImageKind::Small:
            // Small images matter only in the image pass and outside archives. Under SecondQuery
            // they must also belong to a small group.
            return pass_ == PassMode::Image && !inArchiveEntry_ &&
                   (withFirstQuery || (withSecondQuery && state_ == ImageState::SmallGroup));
        default:
            return false;
    }
}

// Called only while the kind is Unknown, which keeps an image from being counted again once it is
// classified.
void ImageCollector::Measure() {
    // Set before the attempt, so that a failed one also counts for the doubling rule.
    measuredSize_ = image_->Body().Size();
    const std::optional<ImageLib::ImageSize> size = GetDimensions(image_->Body().GetData());
    if (!size) return;

    image_->ClassifyKind(size->width, size->height, limits_);
    if (image_->Kind() == ImageKind::Big) {
        // A big image in an archive entry sets the state but does not use up maxBigImages.
        if (!inArchiveEntry_) ++bigCount_;
        state_ = ImageState::BigImage;
    } else if (image_->Kind() == ImageKind::Small) {
        ++smallCount_;
        // The check for None keeps small images from replacing a BigImage state.
        if (pass_ == PassMode::Full && state_ == ImageState::None) AddPartSizes(size->width, size->height);
    }
}

// A picture may have been cut into tiles to slip through.
void ImageCollector::AddPartSizes(uint32_t width, uint32_t height) {
    // Widths and heights are summed apart, and both sums must exceed their limits. With limits of
    // 300 each, three tiles of 100 by 100 only reach them; the fourth makes a group.
    sumWidth_ += width;
    sumHeight_ += height;
    if (sumWidth_ > limits_.smallGroupWidth && sumHeight_ > limits_.smallGroupHeight) state_ = ImageState::SmallGroup;
}

}  // namespace VORNSDK

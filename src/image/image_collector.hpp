#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "image/image_info.hpp"

namespace VORNSDK {

// When the fingerprints travel to the Center.
enum class ImageQueryMode : uint32_t { Off = 0, FirstQuery = 1, SecondQuery = 2 };

enum class PassMode { Full = 1, Image = 2 };

// What the full pass has found worth fingerprinting.
enum class ImageState { None = 0, BigImage = 1, SmallGroup = 2 };

// Whose parts a parser reads: those of the host's message, or of an ".eml" file in it, which may be in a zip.
enum class ImageSource { Message, AttachedMessage, ArchivedMessage };

// True for the formats that can be fingerprinted. Only prefixes are compared, and without regard to case.
bool IsImageType(std::string_view extension, std::string_view type, std::string_view subtype);

// Follows the image parts of a message through one pass of the parser: measures each, and decides whether it is
// fingerprinted now, in the image pass, or never. `settings` must outlive it.
class ImageCollector {
public:
    // The image pass starts from the state in which the full pass ended.
    ImageCollector(const CSettings& settings, PassMode pass, ImageState state,
                   ImageSource source = ImageSource::Message);

    bool IsEnabled() const { return mode_ != ImageQueryMode::Off; }
    ImageState State() const { return state_; }

    // False when the message has shown enough images already. Otherwise the part's data follows, and then its end.
    [[nodiscard]] bool BeginImage(ImagePart part);
    // Takes the next decoded bytes. False when the rest of the part is of no use in this pass.
    [[nodiscard]] bool AddImageData(std::string_view bytes);
    // Gives the record if the image was fingerprinted, else nothing.
    kwb::CRefCount<CImageInfo> FinishImage();

private:
    bool HasEnoughImages() const;
    bool WantsFingerprints() const;
    void Measure();
    void AddPartSizes(uint32_t width, uint32_t height);

    const CSettings& settings_;
    const ImageSelection& limits_;
    const ImageQueryMode mode_;
    const PassMode pass_;
    const bool inArchiveEntry_;
    ImageState state_;

    uint32_t bigCount_ = 0;
    uint32_t smallCount_ = 0;
    uint64_t sumWidth_ = 0;
    uint64_t sumHeight_ = 0;

    kwb::CRefCount<CImageInfo> image_;
    size_t measuredSize_ = 0;  // How much of the body had come when it was last tried.
};

}  // namespace VORNSDK

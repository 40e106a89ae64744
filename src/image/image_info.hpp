#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/fingerprint/image_result.hpp"
#include "kwb/base/ref_count.hpp"
#include "kwb/io/big_buffer.hpp"

namespace VORNSDK {

class CFeatureTextSet;
class CSettings;
struct ImageSelection;

enum class ImageKind : uint32_t { Unknown = 0, Big = 1, Small = 2, Other = 3 };

// What the headers of an image part say.
struct ImagePart {
    std::string name;
    std::string extension;
    bool attached = false;  // Else inline.
};

// One image part of a message: its bytes while they are needed, and afterwards its fingerprints.
// Used by one thread at a time.
class CImageInfo final : public kwb::CRefCountNumber {
public:
    CImageInfo(const CSettings& settings, ImagePart part);

    const ImagePart& Part() const { return part_; }
    kwb::KWBBigBuffer& Body() { return body_; }

    ImageKind Kind() const { return kind_; }
    void ClassifyKind(uint32_t width, uint32_t height, const ImageSelection& limits);

    // Fingerprints the body, as far as it can be decoded, and then lets go of it.
    void DecodeImage(const CSettings& settings);

    // These have something to give once DecodeImage has run.
    uint32_t BodyLength() const { return bodyLength_; }
    uint64_t DecodedPixels() const { return decodedPixels_; }
    const ImageResults& Results() const { return results_; }
    void AddImageValues(CFeatureTextSet& values) const;

private:
    ImagePart part_;
    kwb::KWBBigBuffer body_;
    ImageKind kind_ = ImageKind::Unknown;
    uint32_t bodyLength_ = 0;
    uint64_t decodedPixels_ = 0;
    ImageResults results_;
};

}  // namespace VORNSDK

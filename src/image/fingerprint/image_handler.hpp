#pragma once

#include <cstdint>
#include <memory>

#include "image/decode/decoded_image_handler.hpp"
#include "image/fingerprint/frame_analysis.hpp"

namespace VORNSDK {

// Fingerprints the frames of one file and appends what it finds to `results`. A frame that breaks off counts as far as
// it came; one that any enabled pipeline cannot work on gives nothing.
class CMyImageHandler final : public ImageLib::DecodedImageHandler {
public:
    // A few kilobytes can claim billions of pixels, and the rows before the window must all be decoded. A photograph of
    // 200 megapixels needs half of this.
    static constexpr uint64_t kMaxPixelsPerFile = 1 << 26;

    CMyImageHandler(const ImageParameters& parameters, ImageResults& results)
        : parameters_(parameters), results_(results) {}

    bool OnImageBegin(ImageLib::ImageFormat format, ImageLib::ImageSize size) override;
    bool OnRow(const ImageLib::Row& row) override;
    void OnImageEnd(ImageLib::Result result) override;
    bool WantsMoreImages() const override;

    uint64_t PixelCount() const { return pixelCount_; }

private:
    const ImageParameters& parameters_;
    ImageResults& results_;
    uint32_t frameCount_ = 0;
    uint64_t pixelCount_ = 0;

    ImageLib::ImageSize frame_;
    std::unique_ptr<FrameAnalysis> bilateral_;
    std::unique_ptr<FrameAnalysis> edge_;
};

}  // namespace VORNSDK

/*
 * Passes each decoded frame to up to two analyses, edge and bilateral, and gathers their results
 * when the frame ends. The frame and pixel counts run on across all frames of the file and limit
 * the work as a whole.
 */
#include "image/fingerprint/image_handler.hpp"

namespace VORNSDK {

bool CMyImageHandler::OnImageBegin(ImageLib::ImageFormat format, ImageLib::ImageSize size) {
    if (!WantsMoreImages()) return false;
    ++frameCount_;
    frame_ = size;
    const auto start = [&](PipelineKind kind, std::unique_ptr<FrameAnalysis>& analysis) {
        analysis = FrameAnalysis::Create(kind, size, parameters_);
        return analysis != nullptr;
    };
    return DecodedImageHandler::OnImageBegin(format, size) &&
           (!parameters_.bilateralPipeline || start(PipelineKind::Bilateral, bilateral_)) &&
           (!parameters_.edgePipeline || start(PipelineKind::Edge, edge_));
}

bool CMyImageHandler::OnRow(const ImageLib::Row& row) {
    // Counted before the check, so the row that crosses the limit is not analysed. A frame 8192
    // wide may use 8192 rows; the next one stops it.
    pixelCount_ += frame_.width;
    if (pixelCount_ > kMaxPixelsPerFile) return false;
    if (row.index >= frame_.height) return true;

    // In this order, because the bilateral pipeline overwrites the row.
    const bool edgeGoesOn = edge_ && edge_->FeedRow(row.pixels);
    // Both calls are made before the results are combined. Inside one `||` expression, the second
    // pipeline would miss rows while the first goes on.
    const bool bilateralGoesOn = bilateral_ && bilateral_->FeedRow(row.pixels);
    return edgeGoesOn || bilateralGoesOn;
}

void CMyImageHandler::OnImageEnd(ImageLib::Result) {
    // This order puts bilateral results first. The reset keeps an analysis from being collected
    // twice.
    for (std::unique_ptr<FrameAnalysis>* analysis : {&bilateral_, &edge_}) {
        if (*analysis) (*analysis)->CollectResults(results_);
        analysis->reset();
    }
}

bool CMyImageHandler::WantsMoreImages() const {
    return frameCount_ < static_cast<uint32_t>(parameters_.maxFrames) && pixelCount_ <= kMaxPixelsPerFile;
}

}  // namespace VORNSDK

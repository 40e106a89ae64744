#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/fingerprint/image_result.hpp"
#include "image/fingerprint/stretch_detector.hpp"
#include "image/pipeline/row_pipeline.hpp"

namespace VORNSDK {

// One frame seen through one pipeline. `parameters` must outlive it.
class FrameAnalysis {
public:
    // Nothing when the pipeline cannot work on a frame of that size.
    static std::unique_ptr<FrameAnalysis> Create(PipelineKind kind, ImageLib::ImageSize frame,
                                                 const ImageParameters& parameters);

    FrameAnalysis(PipelineKind kind, std::unique_ptr<RowPipeline> pipeline, const ImageParameters& parameters);

    // False once it needs no more rows.
    bool FeedRow(std::span<uint8_t> pixels);

    // Adds nothing when no row has come from inside the window.
    void CollectResults(ImageResults& results) const;

private:
    TextLevel TestForText() const;

    const PipelineKind kind_;
    const std::unique_ptr<RowPipeline> pipeline_;
    const ImageParameters& parameters_;
    std::vector<uint32_t> profile_;
    std::vector<CDAlgo> detectors_;
};

}  // namespace VORNSDK

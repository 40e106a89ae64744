/*
 * Runs the rows of one frame through a pipeline and boils each row that comes out down to a single
 * sum, while the stretch detectors read the same bytes. When the rows have ended, the collected
 * sums form the profile from which text lines, moments and the text test are worked out. Rows must
 * be fed from top to bottom, since both the profile and the detectors depend on their order, and
 * results are collected after the last one.
 */
#include "image/fingerprint/frame_analysis.hpp"

#include <numeric>
#include <utility>

#include "image/fingerprint/profile_fingerprints.hpp"
#include "image/fingerprint/row_profile.hpp"
#include "image/pipeline/bilateral_pipeline.hpp"
#include "image/pipeline/edge_pipeline.hpp"

namespace VORNSDK {

std::unique_ptr<FrameAnalysis> FrameAnalysis::Create(PipelineKind kind, ImageLib::ImageSize frame,
                                                     const ImageParameters& parameters) {
    std::unique_ptr<RowPipeline> pipeline =
        kind == PipelineKind::Edge ? CreateEdgePipeline(frame, parameters) : CreateBilateralPipeline(frame, parameters);
    return pipeline ? std::make_unique<FrameAnalysis>(kind, std::move(pipeline), parameters) : nullptr;
}

FrameAnalysis::FrameAnalysis(PipelineKind kind, std::unique_ptr<RowPipeline> pipeline,
                             const ImageParameters& parameters)
    : kind_(kind),
      pipeline_(std::move(pipeline)),
      parameters_(parameters),
      detectors_(parameters.stretches.begin(), parameters.stretches.end()) {}

bool FrameAnalysis::FeedRow(std::span<uint8_t> pixels) {
    const std::span<const uint8_t> row = pipeline_->ProcessRow(pixels);
    // An empty result adds no entry, so profile indexes count the rows produced, not the rows fed.
    if (!row.empty()) {
        profile_.push_back(std::accumulate(row.begin(), row.end(), 0U));
        for (CDAlgo& detector : detectors_) detector.Scan(row);
    }
    // Asked after the row is processed, so the row that completes the pipeline still counts.
    return !pipeline_->IsFinished();
}

void FrameAnalysis::CollectResults(ImageResults& results) const {
    if (profile_.empty()) return;
    // Worked out once from the whole profile and stamped on every result of this frame.
    const TextLevel level = TestForText();
    const auto resultOf = [&](std::vector<std::string> fingerprints, uint32_t id = 1) {
        return CImageResult{id, kind_, level, std::move(fingerprints)};
    };

    const std::vector<uint8_t> lines = ProfilePeaks(profile_, parameters_.textLines);
    // Without lines no entry is added. Moments and stretches always add theirs, even if its
    // fingerprints are empty.
    if (!lines.empty()) results.textLines.push_back(resultOf(TextLineFingerprints(lines, parameters_.textLines)));

    const std::vector<double> moments = ProfileMoments(profile_, parameters_.moments.records);
    results.moments.push_back(resultOf(MomentFingerprints(moments, parameters_.moments)));

    for (const CDAlgo& detector : detectors_) results.stretches.push_back(resultOf(detector.Emit(), detector.Id()));
}

TextLevel FrameAnalysis::TestForText() const {
    // Edge frames skip the autocorrelation altogether.
    if (kind_ != PipelineKind::Bilateral) return TextLevel::NotTested;
    return IsTextProfile(profile_, parameters_.textTest) ? TextLevel::Text : TextLevel::NotText;
}

}  // namespace VORNSDK

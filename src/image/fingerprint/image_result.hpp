#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VORNSDK {

enum class PipelineKind { Edge = 0, Bilateral = 1 };

// Whether the frame looks like lines of text. Only the bilateral pipeline can tell.
enum class TextLevel : uint32_t { NotTested = 0, Text = 1, NotText = 2 };

// What one algorithm found in what one pipeline made of one frame.
struct CImageResult {
    uint32_t id = 1;  // Only stretch detectors have one of their own.
    PipelineKind pipeline = PipelineKind::Edge;
    TextLevel level = TextLevel::NotTested;
    std::vector<std::string> fingerprints;  // Base64 of MD5 digests; may be empty.
};

// Each list is in the order of the frames, and within a frame the bilateral pipeline comes first.
struct ImageResults {
    std::vector<CImageResult> moments;
    std::vector<CImageResult> textLines;
    std::vector<CImageResult> stretches;
};

}  // namespace VORNSDK

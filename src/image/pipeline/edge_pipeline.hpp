#pragma once

#include <memory>

#include "image/pipeline/row_pipeline.hpp"

namespace VORNSDK {

// Gives the strength of the edges in a picture reduced to three grey levels. It leaves the rows as they are.
// Nothing when the frame has no usable window.
std::unique_ptr<RowPipeline> CreateEdgePipeline(ImageLib::ImageSize frame, const ImageParameters& parameters);

}  // namespace VORNSDK

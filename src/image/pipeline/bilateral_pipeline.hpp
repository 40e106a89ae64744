#pragma once

#include <memory>

#include "image/pipeline/row_pipeline.hpp"

namespace VORNSDK {

// Marks with 255 the pixels whose grey level is neither noise nor background where they stand, which on a page is the
// ink. It writes the marks over the start of the row that it was given.
// Nothing when the frame has no usable window, or the parameters no usable grid.
std::unique_ptr<RowPipeline> CreateBilateralPipeline(ImageLib::ImageSize frame, const ImageParameters& parameters);

}  // namespace VORNSDK

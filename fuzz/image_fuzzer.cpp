#include "fuzz/fuzz_target.hpp"
#include "image/decode/any_image_decoder.hpp"
#include "image/fingerprint/image_handler.hpp"

namespace {

// Both pipelines, tuned so that tiny frames reach every analysis. The input's last bytes replace some of the numbers.
VORNSDK::ImageParameters ParametersFor(std::string_view input) {
    VORNSDK::ImageParameters p;
    p.edgePipeline = true;
    p.bilateral = {.sigmaX = 4, .sigmaY = 1};
    p.moments.records = {{2, 10, 100}, {3, 1, 1}, {7, 1, 1}};
    p.textLines = {.numPixLines = 2, .minTextLines = 1};
    p.stretches = {{.minSamples = 1, .skip = 2, .minLine = 1}};

    VORNSDK::StretchParameters& stretch = p.stretches.front();
    uint32_t* const numbers[] = {
        &p.window.cropTop,        &p.window.cropBottom, &p.window.cropLeft,
        &p.window.cropRight,      &p.window.width,      &p.window.height,
        &p.bilateral.sigmaX,      &p.bilateral.sigmaY,  &p.bilateral.sigmaR,
        &p.textLines.numPixLines, &p.textLines.denom,   &p.moments.records.back().order,
        &stretch.offset,          &stretch.skip,        &stretch.maxLine,
        &stretch.denom,
    };
    // Pairs of a selector from 0xF0 on and a value, whose highest few stand for the highest 32-bit numbers.
    for (; input.size() >= 2 && static_cast<uint8_t>(input.end()[-2]) >= 0xF0; input.remove_suffix(2)) {
        const uint32_t value = static_cast<uint8_t>(input.back());
        *numbers[input.end()[-2] & 0x0F] = value >= 0xE0 ? value | 0xFFFFFF00 : value;
    }
    return p;
}

}  // namespace

void Fuzz(std::string_view input) {
    const VORNSDK::ImageParameters parameters = ParametersFor(input);
    VORNSDK::ImageResults results;
    VORNSDK::CMyImageHandler handler(parameters, results);
    ImageLib::AnyImageDecoder(handler).Decode(input);
}

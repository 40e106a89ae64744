#pragma once

#include <cstdint>
#include <vector>

// The Center's parameters of image analysis. They are kept as sent: any of them may be 0 or huge.
namespace VORNSDK {

// X-IMG-MIME: which image parts of a message are worth analysing.
struct ImageSelection {
    uint32_t bigWidth = 178;
    uint32_t bigHeight = 66;
    uint32_t smallWidth = 89;
    uint32_t smallHeight = 33;
    uint32_t smallGroupWidth = 267;
    uint32_t smallGroupHeight = 99;
    uint32_t maxSmallImages = 4;
    uint32_t maxBigImages = 1;
};

// X-IMG-PREP
struct ImageWindow {
    uint32_t cropTop = 10;
    uint32_t cropBottom = 10;
    uint32_t cropLeft = 10;
    uint32_t cropRight = 10;
    uint32_t width = 600;
    uint32_t height = 800;
};

// X-IMG-BILAT-PREP
struct BilateralParameters {
    uint32_t sigmaX = 16;
    uint32_t sigmaY = 8;
    uint32_t sigmaR = 40;
    double dLow = 0.04;
    double dHigh = 0.5;
};

// One triple of X-IMG-Y-NEWMOMENTS; none of the three is 0.
struct MomentRecord {
    uint32_t order = 0;
    uint32_t tolerance = 0;
    uint32_t step = 0;
};

// X-IMG-Y-ALG and X-IMG-Y-NEWMOMENTS
struct MomentParameters {
    uint32_t maxFingerprints = 3;
    std::vector<MomentRecord> records;  // In the order sent.
};

// X-IMG-E-ALG
struct TextLineParameters {
    uint32_t emptyLineThreshold = 7;
    uint32_t numPixLines = 4;
    uint32_t maxTextLines = 12;
    uint32_t minTextLines = 8;
    uint32_t maxFingerprints = 3;
    uint32_t delta = 2;
    uint32_t denom = 16;
};

// One X-IMG-D-INT line.
struct StretchParameters {
    uint32_t id = 1;
    uint32_t minSamples = 3;
    uint32_t maxSamples = 3;
    uint32_t offset = 0;
    uint32_t skip = 300;
    uint32_t minLine = 5;
    uint32_t maxLine = 5;
    uint32_t maxFingerprints = 3;
    uint32_t delta = 2;
    uint32_t denom = 20;
};

// X-IMG-IS-TEXT
struct TextTestParameters {
    uint32_t minEnergy = 10000;
    double ratioThreshold = 0.25;
};

// The moment records and the stretches are empty until the Center has answered.
struct ImageParameters {
    uint32_t queryMode = 0;
    int32_t maxFrames = 4;
    bool edgePipeline = false;
    bool bilateralPipeline = true;
    ImageSelection selection;
    ImageWindow window;
    BilateralParameters bilateral;
    MomentParameters moments;
    TextLineParameters textLines;
    std::vector<StretchParameters> stretches;
    TextTestParameters textTest;
};

}  // namespace VORNSDK

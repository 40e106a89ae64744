/*
 * Reads the Center's image analysis parameters. Most headers hold a comma list of "Name=value"
 * items, so each reader sets up a table of names and member addresses and leaves the work to
 * ReadParameters, which overwrites only what was sent. The moment triples and the repeatable
 * stretch lines have their own readers. ReadImageParameters runs them all on one result, whose
 * defaults are already in place.
 */
#include "settings/ext/image_parameters.hpp"

#include <iterator>

#include "kwb/text/escaped_token_list.hpp"
#include "settings/ext/ext_readers.hpp"

namespace VORNSDK {

namespace {

// Order, tolerance and step of each record. They apply only when X-IMG-Y-NEWMOMENTS is missing.
constexpr MomentRecord kDefaultMoments[] = {{2, 10, 100}, {3, 15, 100}, {4, 15, 100}, {5, 20, 100}, {6, 20, 100}};

// There is no name for the bilateral pipeline alone, because every mode other than these two
// selects it.
enum PrepMode : int32_t { kEdgeOnly = 0, kBothPipelines = 2 };

// One "Name=value" of a comma list, and the member that it replaces.
struct Parameter {
    std::string_view name;
    // The pointer's type also decides how the value is parsed, as a whole number or as a fraction.
    std::variant<uint32_t*, double*> member;
};

// Replaces only the members whose names occur in the list. A missing header changes nothing, and a
// name left out keeps what the member held before, which ReadStretches relies on.
void ReadParameters(const std::optional<std::string>& text, std::span<const Parameter> parameters) {
    if (!text) return;
    const kwb::CEscapedTokenList list(*text);
    for (const auto& [name, member] : parameters) {
        // The variant is const here, so this is a pointer to the stored pointer, and two stars
        // lead to the member.
        if (uint32_t* const* number = std::get_if<uint32_t*>(&member)) {
            **number = list.GetUIntValue(name).value_or(**number);
        } else {
            double& fraction = *std::get<double*>(member);
            fraction = list.GetDoubleValue(name).value_or(fraction);
        }
    }
}

void ReadSelection(const CExtKeys& keys, ImageSelection& selection) {
    const Parameter parameters[] = {
        {"Big_W", &selection.bigWidth},
        {"Big_H", &selection.bigHeight},
        {"Small_W", &selection.smallWidth},
        {"Small_H", &selection.smallHeight},
        {"SmallGroup_W", &selection.smallGroupWidth},
        {"SmallGroup_H", &selection.smallGroupHeight},
        {"SmallImages_nMax", &selection.maxSmallImages},
        {"BigImages_nMax", &selection.maxBigImages},
    };
    ReadParameters(keys.GetString("X-IMG-MIME"), parameters);
}

void ReadPipelines(const CExtKeys& keys, ImageParameters& image) {
    const Parameter window[] = {
        {"CropTop", &image.window.cropTop},   {"CropBottom", &image.window.cropBottom},
        {"CropLeft", &image.window.cropLeft}, {"CropRight", &image.window.cropRight},
        {"WinWidth", &image.window.width},    {"WinHeight", &image.window.height},
    };
    ReadParameters(keys.GetString("X-IMG-PREP"), window);
    const Parameter bilateral[] = {
        {"SigmaX", &image.bilateral.sigmaX}, {"SigmaY", &image.bilateral.sigmaY}, {"SigmaR", &image.bilateral.sigmaR},
        {"D_Low", &image.bilateral.dLow},    {"D_High", &image.bilateral.dHigh},
    };
    ReadParameters(keys.GetString("X-IMG-BILAT-PREP"), bilateral);
    const std::optional<int32_t> mode = keys.GetInt("X-IMG-PREP-MODE");
    // Mode 0 runs the edge pipeline alone, 2 runs both, and any other number or a missing key runs
    // the bilateral one alone. At least one pipeline is therefore on in each case.
    image.edgePipeline = mode == kEdgeOnly || mode == kBothPipelines;
    image.bilateralPipeline = mode != kEdgeOnly;
}

void ReadTextLines(const CExtKeys& keys, ImageParameters& image) {
    // Names such as MaxFps, Delta and Denom also occur in other headers, so a row must stay in the
    // table of its own header.
    const Parameter textLines[] = {
        {"MaxFps", &image.textLines.maxFingerprints},
        {"Delta", &image.textLines.delta},
        {"Denom", &image.textLines.denom},
        {"EmptyLineTh", &image.textLines.emptyLineThreshold},
        {"NumPixLines", &image.textLines.numPixLines},
        {"MinTxtLines", &image.textLines.minTextLines},
        {"MaxTxtLines", &image.textLines.maxTextLines},
    };
    ReadParameters(keys.GetString("X-IMG-E-ALG"), textLines);
    const Parameter textTest[] = {
        {"MinEnergy", &image.textTest.minEnergy},
        {"RatioThreshold", &image.textTest.ratioThreshold},
    };
    ReadParameters(keys.GetString("X-IMG-IS-TEXT"), textTest);
}

std::vector<MomentRecord> ParseMomentRecords(std::string_view list) {
    std::vector<uint32_t> numbers;
    for (const auto& field : kwb::CEscapedTokenList(list)) numbers.push_back(field.GetUInt());

    std::vector<MomentRecord> records;
    // Takes whole triples only: of "2,10,100,3,15" the first three numbers make a record and the
    // last two are dropped. Adding to i, instead of subtracting from the size, keeps the test
    // right for lists shorter than three.
    for (size_t i = 0; i + 2 < numbers.size(); i += 3) {
        const MomentRecord record = {numbers[i], numbers[i + 1], numbers[i + 2]};
        // A triple with a zero in it is left out without shifting those behind it.
        if (record.order != 0 && record.tolerance != 0 && record.step != 0) records.push_back(record);
    }
    return records;
}

void ReadMoments(const CExtKeys& keys, MomentParameters& moments) {
    const Parameter parameters[] = {{"MaxFps", &moments.maxFingerprints}};
    ReadParameters(keys.GetString("X-IMG-Y-ALG"), parameters);
    const std::optional<std::string> list = keys.GetString("X-IMG-Y-NEWMOMENTS");
    // A header that is present but holds no usable triple gives an empty list, not the defaults.
    moments.records =
        list ? ParseMomentRecords(*list) : std::vector(std::begin(kDefaultMoments), std::end(kDefaultMoments));
}

// What a line leaves out, it takes from the line before.
std::vector<StretchParameters> ReadStretches(const CExtKeys& keys) {
    std::vector<StretchParameters> stretches;
    // Lives outside the loop so that its values carry over. After "ID=1,Skip=100", a line "ID=2"
    // yields a second stretch that also skips 100 rather than the default 300.
    StretchParameters stretch;
    for (const std::string& line : keys.Headers().GetValues("X-IMG-D-INT")) {
        const Parameter parameters[] = {
            {"ID", &stretch.id},
            {"MinSamples", &stretch.minSamples},
            {"MaxSamples", &stretch.maxSamples},
            {"Offset", &stretch.offset},
            {"Skip", &stretch.skip},
            {"MinLine", &stretch.minLine},
            {"MaxLine", &stretch.maxLine},
            {"MaxFps", &stretch.maxFingerprints},
            {"Delta", &stretch.delta},
            {"Denom", &stretch.denom},
        };
        ReadParameters(line, parameters);
        // Stores a copy, so later lines cannot change the stretches already collected.
        stretches.push_back(stretch);
    }
    // Without any line, one stretch with the default values stands in, so the result is never
    // empty.
    if (stretches.empty()) stretches.push_back(stretch);
    return stretches;
}

}  // namespace

// Even with no image key at all, the result differs from a default-constructed ImageParameters: it
// holds the five default moments and one stretch.
ImageParameters ReadImageParameters(const CExtKeys& keys) {
    ImageParameters image;
    const KeyRow rows[] = {
        {"X-ImageQueryMode", &image.queryMode},
        {"X-IMG-MaxFrames", &image.maxFrames},
    };
    ReadKeys(keys, rows);
    ReadSelection(keys, image.selection);
    ReadPipelines(keys, image);
    ReadTextLines(keys, image);
    ReadMoments(keys, image.moments);
    image.stretches = ReadStretches(keys);
    return image;
}

}  // namespace VORNSDK

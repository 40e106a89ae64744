#include <gmock/gmock.h>

#include "image/fingerprint/row_profile.hpp"
#include "image/fingerprint/stretch_detector.hpp"
#include "image/fingerprint/tolerance_variants.hpp"
#include "image/pipeline/bilateral_grid.hpp"
#include "image/pipeline/window.hpp"
#include "kwb/base/digest.hpp"

namespace VORNSDK {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using Texts = std::vector<std::string>;
using Profile = std::vector<uint32_t>;

Texts Digests(Texts texts) {
    for (std::string& text : texts) text = kwb::MD5Base64(text);
    return texts;
}

TEST(ImageWindow, IsCroppedAndLimitedInSixteenBits) {
    using enum MarginArithmetic;
    EXPECT_EQ(PlaceWindow({100, 100}, {}, Wide), (Window{10, 80, 10, 90}));
    EXPECT_EQ(PlaceWindow({65636, 2000}, {}, Wide), (Window{10, 80, 200, 999}));
    EXPECT_EQ(PlaceWindow({4000, 100}, {}, SixteenBits), (Window{400, 600, 10, 90}));
    EXPECT_EQ(PlaceWindow({4000, 100}, {.width = 5000}, Wide), (Window{400, 3200, 10, 90}));
    EXPECT_EQ(PlaceWindow({4000, 100}, {.width = 5000}, SixteenBits), std::nullopt);  // 400 + 3856 pixels.
}

TEST(StretchDetector, FindsRunsBetweenMarkers) {
    const StretchParameters exact = {
        .minSamples = 1, .maxSamples = 2, .skip = 0, .minLine = 2, .maxLine = 3, .delta = 0, .denom = 1};
    const auto with = [&](uint32_t StretchParameters::*member, uint32_t value) {
        StretchParameters changed = exact;
        changed.*member = value;
        return changed;
    };
    const struct {
        StretchParameters parameters;
        Texts rows;
        Texts digested;  // End and length of each stretch.
    } cases[] = {
        {exact, {".x", "x", "x."}, {"43"}},
        {exact, {".x.xxxx.xx."}, {"102"}},
        {exact, {".xxxxx..x"}, {"82"}},                  // The long run's byte became the marker.
        {exact, {".xx..xx..xx.", ".xx."}, {"3272112"}},  // The limit holds between rows only.
        {with(&StretchParameters::offset, 4), {".xx", ".x..x"}, {"72"}},
        {with(&StretchParameters::skip, 3), {".xx..", "xx.xx."}, {"32102"}},
        {with(&StretchParameters::skip, 0xFFFFFFFC), {".xx..xx."}, {"32"}},
        {with(&StretchParameters::minSamples, 2), {".xx."}, {}},
        {with(&StretchParameters::delta, 4), {".xx."}, {"32", "72", "42949672952"}},
    };
    for (const auto& c : cases) {
        CDAlgo detector(c.parameters);
        for (const std::string& row : c.rows) detector.Scan(std::vector<uint8_t>(row.begin(), row.end()));
        EXPECT_EQ(detector.Emit(), Digests(c.digested)) << "case " << &c - cases;
    }
}

TEST(ToleranceVariants, VariesTheLastQuantityFirstAndStopsAtTheLimit) {
    ToleranceVariants variants;
    variants.Add("a", "a", "b");
    variants.Add("-", "-", "-");
    variants.Add("1", "0", "2");
    EXPECT_EQ(variants.Digest(9), Digests({"a-1", "a-0", "a-2", "b-1", "b-0", "b-2"}));

    for (int i = 0; i < 100; ++i) variants.Add("1", "0", "2");
    EXPECT_THAT(variants.Digest(3), testing::SizeIs(3));
    // A request counts its fingerprints in 16 bits, whatever the Center asks for.
    EXPECT_THAT(variants.Digest(UINT32_MAX), testing::SizeIs(65'535));
}

TEST(BilateralGrid, HoldsAtMostAMebicellPerPlane) {
    // One pixel and one grey level a cell: a window of n pixels takes (n + 2) x 258 cells.
    const BilateralParameters finest = {.sigmaX = 1, .sigmaR = 1};
    EXPECT_TRUE(BilateralGrid::IsFeasible(4062, finest));   // 1,048,512 cells.
    EXPECT_FALSE(BilateralGrid::IsFeasible(4063, finest));  // 1,048,770.
}

TEST(RowProfile, ALineNeedsAnEmptyRowBeforeItAndBearsOneDip) {
    const struct {
        Profile profile;
        std::vector<uint8_t> lines;
    } cases[] = {
        {{256, 90, 90, 90, 0, 40, 40, 42}, {41}},
        {{0, 90, 0, 30, 30, 256}, {50}},
        {{0, 90, 0, 30, 7, 30, 256}, {}},
        {{0, 9, 9, 9, 0, 3, 3, 3, 0, 9, 9, 9}, {0, 85}},  // Normalised; 256 wraps; no more than two.
        {{0, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfilePeaks(c.profile, {.numPixLines = 3, .maxTextLines = 2, .minTextLines = 1}), c.lines)
            << "case " << &c - cases;
    }
}

TEST(RowProfile, MomentsKeepTheirSignAndEndAtOrderNine) {
    const Profile profile = {1, 0, 0, 0, 3};  // Around its mean of 3, the third moment is -6 and the fifth -60.
    const MomentRecord records[] = {{3, 1, 1}, {5, 1, 1}, {4000000000, 1, 1}};
    EXPECT_THAT(ProfileMoments(profile, std::span(records, 2)),
                ElementsAre(0, 0, 0, DoubleNear(-181.712, 0.001), 0, DoubleNear(-226.793, 0.001)));
    EXPECT_THAT(ProfileMoments(profile, records), testing::SizeIs(10));
}

TEST(RowProfile, TextIsWhatRepeatsEvenly) {
    const auto bumps = [](size_t rows, std::vector<size_t> centres, uint32_t height = 2000) {
        Profile profile(rows);
        for (size_t y = 0; y < rows; ++y) {
            for (const size_t centre : centres) {
                profile[y] += height / (1 + (y > centre ? y - centre : centre - y));
            }
        }
        return profile;
    };
    const struct {
        Profile profile;
        bool isText;
    } cases[] = {
        {bumps(100, {5, 19, 33, 47, 61, 75, 89}), true},
        {bumps(100, {5, 19, 33, 47, 61, 75, 89}, 100), false},  // Too faint.
        {bumps(100, {5, 15, 45}), false},
        {Profile(100, 2000), false},
        {{2000}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTextProfile(c.profile, {}), c.isText) << "case " << &c - cases;
}

}  // namespace
}  // namespace VORNSDK

#include <gmock/gmock.h>

#include "tests/image/image_values.hpp"
#include "tests/image/jpeg_writer.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/trace_reader.hpp"

namespace VORNSDK {
namespace {

using namespace test;
using testing::IsEmpty;
using testing::SizeIs;
using Values = std::vector<std::string>;

kwb::CRefCount<CImageInfo> Decode(std::string_view file, std::string_view centerLines = {}) {
    const CPtr<CSettings> settings = ImageSettings(centerLines);
    auto image = kwb::MakeRef<CImageInfo>(*settings, ImagePart{});
    image->Body().Write(file);
    image->ClassifyKind(320, 240, {});
    image->DecodeImage(*settings);
    return image;
}

const Picture kPage = TextPicture(320, 240);

// The expected values in this file were worked out by a separate program.
const Values kPageValues = {"51UV2rnnJiE42/PEAUE6nA== 4", "51O44WAoUICMN3yYzZjQYw== 4", "613vwrG0CmhecXE7srkJlQ== 4",
                            "615cNLs50qSPo3z940n3gA== 4", "61vmgtqRyHULR5UrPqdcNA== 4", "71qauMcfdFiNWvsYwWlmIg== 4"};

TEST(ImageFingerprints, DependOnTheOrderInWhichAFormatDeliversItsRows) {
    const struct {
        std::string file;
        Values values;
    } cases[] = {
        {EncodePng(kPage), kPageValues},
        {EncodeGif(kPage), kPageValues},
        {EncodeBmp(kPage),
         {"51DIh7dqGe7v+VTn92l0sg== 4", "51ePl6SaPEsmpCtufssS5Q== 4", "51iwt77EqXwHXfHgvVWFAg== 4",
          "61jwF9r1rbFrdDFyqfow1g== 4", "61lUJj+PMshzxdMydsG5Bg== 4", "61yTtZsf34pWXVJWZdqK7g== 4",
          "712Fs6YEMWxksQ67IwcgLA== 4", "71P6XffwAcU6DxRKOKU1wg== 4", "71JQqQ+3UpjTU7iFtQ1GLA== 4"}},
        {GifFile(GifFrame(kPage, Interlaced::Yes)),
         {"51mX0hbF1UeHbI5hmqSsVQ== 8", "51YAfmilFUbkctjYN2MQ8Q== 8", "51Zt6a7S9ug+2IXFPYX9lw== 8",
          "71zP5BOCWRsFUJ6VY2KDjw== 8"}},
        {EncodePng(kPage, Interlaced::Yes), {"51B80YnCzn6VicXIAvpNlA== 8", "51JnLok47cVRzgCTTaetQA== 8"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageValues(*Decode(c.file)), c.values) << "case " << &c - cases;
}

TEST(ImageFingerprints, FollowTheParametersOfTheCenter) {
    const struct {
        const char* centerLines;
        Values values;
    } cases[] = {
        {"X-IMG-PREP-MODE: 0\r\n",
         {"11QnXXICW8F2Bk1UT/lkPQ== 0", "11mVfSg6sNZIXDSmcO+hdg== 0", "11I6xhJsJ9wqF8bPzL2BWA== 0",
          "21HnYe/ddY9R2FeI4n5dig== 0", "21vEvIBpblT/0pOSYYYFRw== 0", "21ErAD4/hmKWZQzekno1YA== 0",
          "31B1nvlEE1gcKRsaziKE/A== 0", "31tqXVrrPtqQg6TubWk7tQ== 0"}},
        {"X-IMG-PREP-MODE: 2\r\n"
         "X-IMG-PREP: CropLeft=3,CropRight=5,CropTop=0,CropBottom=0,WinHeight=200\r\n"
         "X-IMG-BILAT-PREP: SigmaX=7,SigmaY=3,SigmaR=16,D_Low=0.1,D_High=0.6\r\n"
         "X-IMG-E-ALG: MaxFps=1\r\nX-IMG-Y-ALG: MaxFps=1\r\nX-IMG-Y-NEWMOMENTS: 2,1,1,5,1,1\r\n"
         "X-IMG-D-INT: ID=4,MinSamples=2,MaxSamples=40,Offset=700,Skip=3,MinLine=2,MaxLine=9,MaxFps=1,Denom=1\r\n",
         {"51Ggt64HNq/Vp8k4coXWhA== 4", "11srKf8SRMF9UU2DjpwyiA== 0", "21JEu7XPfz0UReW2nKZ5tg== 0",
          "74J4qfnCaznn8L9A0PkMTw== 4", "34KQWD2KAg8dqUIRe2f6Dw== 0"}},
        // The paper is brighter than the last bin, and so is looked up in the bin of the last column's number.
        {"X-IMG-BILAT-PREP: SigmaX=100,SigmaR=16\r\n"
         "X-IMG-Y-ALG: MaxFps=1\r\nX-IMG-E-ALG: MaxFps=0\r\nX-IMG-D-INT: MaxFps=0\r\n",
         {"51aD0tr+hD1GM8P41yJeUw== 4"}},
        // No pixel is marked, so the moments are not numbers.
        {"X-IMG-BILAT-PREP: D_Low=8,D_High=9\r\n", {"511tslA/UlHt5m1SO0jQMw== 8"}},
    };
    const std::string file = EncodePng(kPage);
    for (const auto& c : cases) EXPECT_EQ(ImageValues(*Decode(file, c.centerLines)), c.values) << c.centerLines;
}

TEST(ImageFingerprints, SurviveTheLossesOfAJpeg) {
    EXPECT_THAT(ImageValues(*Decode(EncodeJpeg(kPage))), testing::Contains(testing::AnyOfArray(kPageValues)));
}

TEST(ImageFingerprints, UnusableParametersRefuseTheFrame) {
    const std::string file = EncodePng(kPage);
    for (const char* line : {"X-IMG-BILAT-PREP: SigmaX=0", "X-IMG-BILAT-PREP: SigmaY=0", "X-IMG-BILAT-PREP: SigmaR=0",
                             "X-IMG-BILAT-PREP: SigmaY=256", "X-IMG-PREP: WinWidth=0", "X-IMG-PREP: WinWidth=1",
                             "X-IMG-PREP: WinHeight=0", "X-IMG-PREP: CropLeft=101", "X-IMG-PREP: CropBottom=101",
                             "X-IMG-PREP: CropLeft=60,CropRight=60", "X-IMG-MaxFrames: 0"}) {
        EXPECT_THAT(ImageValues(*Decode(file, line + std::string("\r\nX-IMG-PREP-MODE: 2\r\n"))), IsEmpty()) << line;
    }
}

TEST(ImageFingerprints, AZeroDivisorDropsOnlyItsOwnKind) {
    const std::string file = EncodePng(kPage);
    const std::pair<const char*, std::string_view> cases[] = {{"X-IMG-E-ALG: Denom=256\r\n", "61"},
                                                              {"X-IMG-E-ALG: NumPixLines=0\r\n", "61"},
                                                              {"X-IMG-D-INT: Denom=0\r\n", "71"}};
    for (const auto& [line, droppedKind] : cases) {
        Values expected = kPageValues;
        std::erase_if(expected, [kind = droppedKind](const std::string& value) { return value.starts_with(kind); });
        EXPECT_EQ(ImageValues(*Decode(file, line)), expected) << line;
    }
}

TEST(ImageFingerprints, RefusedFramesCountTowardsTheLimitAndGiveNothing) {
    const std::string page = GifFrame(kPage);
    const std::string file = GifFile(page + GifFrame({1, {"\1"}}) + page + page + page + page);
    for (const char* mode : {"X-IMG-PREP-MODE: 0\r\n", "X-IMG-PREP-MODE: 1\r\n"}) {
        const auto image = Decode(file, mode);
        const std::vector<CImageResult>& moments = image->Results().moments;
        ASSERT_THAT(moments, SizeIs(3)) << mode;
        EXPECT_EQ(moments[2].fingerprints, moments[0].fingerprints) << mode;
    }
}

TEST(ImageFingerprints, ACutFileIsTracedAndCountsAsFarAsItGoes) {
    TraceReader trace;
    const std::string file = EncodeGif(kPage);
    Decode(file);
    EXPECT_THAT(trace.Text(), testing::Not(testing::HasSubstr("DecodeImage")));

    // The first stretches are near the top.
    EXPECT_THAT(ImageValues(*Decode(file.substr(0, file.size() / 2))), testing::Contains(kPageValues.back()));
    EXPECT_TRUE(trace.WaitFor("DecodeImage failed to decode the input file\n"));
}

TEST(ImageFingerprints, DecodingStopsAfterTheBudgetOfPixels) {
    const std::vector rows(80, std::string(125000, '\0'));
    const auto moments = [&](uint32_t height) {
        return Decode(PngFile({.width = 1000000, .height = height, .depth = 1, .colorType = 0}, rows))
            ->Results()
            .moments;
    };
    EXPECT_THAT(moments(600), SizeIs(1));  // The window begins after 60 million pixels,
    EXPECT_THAT(moments(700), IsEmpty());  // and here after 70.
}

}  // namespace
}  // namespace VORNSDK

/*
 * Offers encoded pictures to ImageCollector and checks which of them it fingerprints, what state a
 * pass ends in, and when it refuses data or spills it to disk. Offer plays the caller: it begins
 * an image, feeds the file piece by piece and returns what FinishImage gives, which is empty for
 * an image that was not chosen. Choices build up within a collector, so the order of the images
 * matters, and the state that a full pass ends in is handed to the image pass that follows.
 */
#include "image/image_collector.hpp"

#include <gmock/gmock.h>

#include "tests/image/image_values.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/unnamed_files.hpp"

namespace VORNSDK {
namespace {

using namespace test;

// Gives the file in chunks for as long as they are wanted.
kwb::CRefCount<CImageInfo> Offer(ImageCollector& collector, std::string_view file) {
    constexpr size_t kChunkSize = 5;
    if (!collector.BeginImage({})) return {};
    for (size_t at = 0; at < file.size() && collector.AddImageData(file.substr(at, kChunkSize));) at += kChunkSize;
    return collector.FinishImage();
}

// Either clue is enough, whatever its case, but a subtype needs the type image beside it:
// application/png is refused.
TEST(ImageType, IsKnownByTheStartOfExtensionOrSubtype) {
    EXPECT_TRUE(IsImageType("GIFx", "application", "pdf"));
    EXPECT_TRUE(IsImageType("txt", "Image", "pjpeg"));
    EXPECT_FALSE(IsImageType("tif", "image", "tiff"));
    EXPECT_FALSE(IsImageType("", "application", "png"));
}

TEST(ImageCollector, ChoosesImagesByModePassAndSize) {
    // Big is more than 178 x 66, small more than 89 x 33, and a group more than 267 x 99.
    const std::map<char, std::string> files = {{'B', EncodePng(TextPicture(179, 67))},
                                               {'s', EncodePng(TextPicture(90, 34))},
                                               {'w', EncodePng(TextPicture(300, 66))},
                                               {'o', EncodePng(TextPicture(89, 200))},
                                               {'x', "no image at all"},
                                               {'c', "GIF89a cut"}};
    using enum ImageState;
    // The rows fit a group whose widths and heights are summed: 'sss' gives 270 x 102 and 'sw' 390
    // x 100, both over 267 x 99. 'w' alone is not big, with 66 rows where more than 66 are needed,
    // and 'o' is not small, being just 89 wide.
    const struct {
        char mode;
        std::string_view parts;
        const char* fullPass;  // A letter for each part that is fingerprinted.
        ImageState state;
        const char* imagePass;
    } cases[] = {
        {'1', "oxcsBsB", "----B--", BigImage, "---sB--"},
        {'2', "oxcsBsB", "-------", BigImage, "----B--"},
        {'1', "ssssso", "------", SmallGroup, "ssss--"},
        {'2', "sss", "---", SmallGroup, "sss"},
        {'2', "sw", "--", SmallGroup, "sw"},
        {'2', "wo", "--", None, "--"},
        {'2', "sssB", "----", BigImage, "---B"},
    };
    for (const auto& c : cases) {
        const CPtr<CSettings> settings = ImageSettings(std::string("X-ImageQueryMode: ") + c.mode + "\r\n");
        const auto run = [&](ImageCollector& collector) {
            std::string taken;
            // One collector sees all parts of a row, so after the first 'B' of the first row the
            // later 's' and 'B' are refused.
            for (const char part : c.parts) taken += Offer(collector, files.at(part)) ? part : '-';
            return taken;
        };
        ImageCollector full(*settings, PassMode::Full, None);
        EXPECT_EQ(run(full), c.fullPass) << c.mode << c.parts;
        EXPECT_EQ(full.State(), c.state) << c.mode << c.parts;
        ImageCollector again(*settings, PassMode::Image, full.State());
        EXPECT_EQ(run(again), c.imagePass) << c.mode << c.parts;
    }
}

TEST(ImageCollector, ABigImageIsOnlyMeasuredForTheSecondQueryUnlessItIsInAnArchive) {
    const CPtr<CSettings> settings = ImageSettings("", "ImageQueryMode=2");
    const std::string file = EncodeBmp(TextPicture(200, 100));

    ImageCollector plain(*settings, PassMode::Full, ImageState::None);
    ASSERT_TRUE(plain.BeginImage({}));
    EXPECT_TRUE(plain.AddImageData(file.substr(0, 53)));
    // Byte 54 completes the BMP headers, so the size is known and no pixels are wanted.
    EXPECT_FALSE(plain.AddImageData(file.substr(53, 1)));

    ImageCollector archived(*settings, PassMode::Full, ImageState::None, ImageSource::ArchivedMessage);
    EXPECT_TRUE(Offer(archived, file));
}

TEST(ImageCollector, SpillsAnImageWithAnEndlessHeaderAndStillFingerprintsIt) {
    const TempFolder folder;
    const CPtr<CSettings> settings = ImageSettings("", "ImageQueryMode=1;ImageTempDir=" + folder.Path());
    const std::string frame = GifFrame(TextPicture(200, 100));
    // To read all this anew for each chunk would take minutes.
    std::string comment = "!\xFE";
    // In a GIF these are three million sub-blocks of length 1 with one byte each, and the zero
    // ends the comment; an odd count would turn that zero into data.
    comment.append(6'000'000, '\1').push_back('\0');
    const std::string padded = GifFile(comment + frame);

    ImageCollector collector(*settings, PassMode::Full, ImageState::None);
    ASSERT_TRUE(collector.BeginImage({}));
    for (size_t at = 0; at < padded.size(); at += 512) ASSERT_TRUE(collector.AddImageData(padded.substr(at, 512)));
    EXPECT_THAT(folder.Files(), testing::IsEmpty());
    EXPECT_EQ(test::UnnamedFilesIn(folder.Path()), 1u);
    const auto image = collector.FinishImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->BodyLength(), padded.size());
    // The collector still lives here, so it is FinishImage that lets go of the spill file.
    EXPECT_EQ(test::UnnamedFilesIn(folder.Path()), 0u);

    ImageCollector other(*settings, PassMode::Full, ImageState::None);
    EXPECT_EQ(ImageValues(*image), ImageValues(*Offer(other, GifFile(frame))));
}

}  // namespace
}  // namespace VORNSDK

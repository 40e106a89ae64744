#include <gmock/gmock.h>

#include "image/decode/any_image_decoder.hpp"
#include "kwb/base/format.hpp"
#include "tests/image/jpeg_writer.hpp"
#include "tests/support/picture.hpp"

namespace ImageLib {
namespace {

using namespace std::string_literals;
using namespace test;

// Logs "<format>:<width>x<height>", the numbers of the rows, and "=<result>".
struct Recorder : DecodedImageHandler {
    bool OnImageBegin(ImageFormat format, ImageSize size) override {
        kwb::AppendFormat(log, "%d:%ux%u ", static_cast<int>(format), size.width, size.height);
        return DecodedImageHandler::OnImageBegin(format, size) && acceptsImages;
    }
    bool OnRow(const Row& row) override {
        log += std::to_string(row.index) + " ";
        pixels.insert(pixels.end(), row.pixels.begin(), row.pixels.end());
        return acceptsRows;
    }
    void OnImageEnd(Result result) override { kwb::AppendFormat(log, "=%d ", static_cast<int>(result)); }

    // The log, and after an arrow what Decode returned.
    std::string Run(std::string_view file) {
        const Result result = AnyImageDecoder(*this).Decode(file);
        return log + "-> " + std::to_string(static_cast<int>(result));
    }

    bool acceptsImages = true;
    bool acceptsRows = true;
    std::string log;
    std::vector<int> pixels;
};

const Picture kTiny = {3, {"\0\1\2"s, "\3\4\5"}};
const std::string kGifComment = "!\xFE\2hi\1!\0"s;

Picture Blank(uint32_t width, uint32_t height) { return {width, std::vector(height, std::string(width, '\0'))}; }

std::string Cut(const std::string& file, size_t lostBytes) { return file.substr(0, file.size() - lostBytes); }

TEST(ImageDecoder, NumbersRowsAndEndsEachFormatInItsOwnWay) {
    const std::string twoFrames = GifFile(GifFrame(Blank(90, 3)) + kGifComment + GifFrame(Blank(1, 1)));
    const struct {
        std::string file;
        const char* accepted;
        const char* stopped;
        const char* refused;
    } cases[] = {
        {EncodeJpeg(kTiny), "2:3x2 0 1 =4 -> 4", "2:3x2 0 =3 -> 3", "2:3x2 -> 0"},
        {EncodePng(kTiny), "5:3x2 1 2 =4 -> 4", "5:3x2 1 =3 -> 3", "5:3x2 -> 0"},
        {EncodePng(kTiny, Interlaced::Yes), "5:3x2 1 2 =4 -> 4", "5:3x2 1 =3 -> 3", "5:3x2 -> 0"},
        {EncodeBmp(kTiny), "3:3x2 1 0 =4 -> 5", "3:3x2 1 =3 -> 3", "3:3x2 =3 -> 3"},
        {twoFrames, "3:90x3 1 2 3 =4 3:1x1 1 =4 -> 5", "3:90x3 1 =3 3:1x1 1 =3 -> 5", "3:90x3 =3 3:1x1 =3 -> 5"},
        {GifFile(GifFrame(Blank(2, 11), Interlaced::Yes)), "3:2x11 8 16 4 12 2 6 10 14 1 3 5 =4 -> 5",
         "3:2x11 8 =3 -> 5", "3:2x11 =3 -> 5"},
    };
    for (const auto& c : cases) {
        Recorder stopping, refusing;
        stopping.acceptsRows = refusing.acceptsImages = false;
        EXPECT_EQ(Recorder().Run(c.file), c.accepted);
        EXPECT_EQ(stopping.Run(c.file), c.stopped);
        EXPECT_EQ(refusing.Run(c.file), c.refused);
    }
}

TEST(ImageDecoder, ReportsBrokenFilesAndPrintsNothing) {
    const std::string pixels(64, '\0');
    std::string badChecksum = PngChunk("tRNS", "\0\0\0\0\0\0"s);
    badChecksum.back() ^= 1;
    const struct {
        std::string file;
        const char* log;
    } cases[] = {
        {"GIF89a.", "-> 6"},
        {"no image", "-> 1"},
        {"BM......", "-> 2"},
        {BmpFile({.height = -1}, pixels), "-> 2"},
        {BmpFile({.width = 16385}, pixels), "-> 2"},
        {BmpFile({.depth = 2}, pixels), "-> 2"},
        {BmpFile({.depth = 8, .compression = 1}, pixels), "-> 2"},
        {BmpFile({.depth = 32, .compression = 3}, pixels), "-> 2"},
        {BmpFile({.pixelOffset = 0xFFFFFFFF}, pixels), "-> 2"},
        {Cut(EncodeBmp(kTiny), 1), "3:3x2 1 =2 -> 5"},
        {Cut(EncodeJpeg(kTiny), 10), "2:3x2 =2 -> 2"},
        {Cut(EncodePng(kTiny), 20), "5:3x2 =2 -> 2"},
        {PngFile({}, {"abc"}, badChecksum), "5:1x1 1 =4 -> 4"},
        {PngFile({.width = 1000001}, {}), "-> 2"},
        {Cut(EncodeGif(Blank(90, 3)), 20), "3:90x3 1 2 =2 -> 2"},
        {"GIF89a\1\0\1\0\0\0\0"s + GifFrame(kTiny), "3:3x2 =2 -> 2"},  // No colours.
        {GifFile(GifFrame(Blank(0, 9)) + GifFrame(kTiny)), "3:0x9 =3 3:3x2 1 2 =4 -> 5"},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases) EXPECT_EQ(Recorder().Run(c.file), c.log) << "case " << &c - cases;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ImageDecoder, GivesRgbForEveryKindOfPixel) {
    const std::string palette = PngChunk("PLTE", "\1\2\3\4\5\6");
    const struct {
        std::string file;
        std::vector<int> pixels;
    } cases[] = {
        {BmpFile({.depth = 32, .pixelOffset = 56}, "..\1\2\3\4"), {3, 2, 1}},
        {BmpFile({.width = 2, .depth = 16}, "\xFF\x7F\x43\x04"), {248, 248, 248, 8, 16, 24}},
        {BmpFile({.depth = 16, .compression = 3, .pixelOffset = 67}, "\0\xF8..\xE0\7..\x1F\0...\xA3\x08.."s),
         {8, 16, 24}},
        // Where the file's palette ends, the standard one goes on.
        {BmpFile({.width = 6, .depth = 8, .pixelOffset = 58}, "\1\2\3.\0\6\x09\x53\xF6\xFE.."s),
         {3, 2, 1, 0, 128, 128, 166, 202, 240, 96, 64, 64, 255, 251, 240, 0, 255, 255}},
        {BmpFile({.width = 3, .depth = 4, .pixelOffset = 0}, "\x18\xB0.."), {128, 0, 0, 192, 192, 192, 255, 255, 0}},
        {BmpFile({.width = 2, .depth = 1}, "\x7F..."), {0, 0, 0, 255, 255, 255}},
        {BmpFile({.depth = 1, .pixelOffset = 63}, "....\1\2\3..\x80..."), {3, 2, 1}},
        {PngFile({.width = 2, .depth = 2, .colorType = 0}, {"\x70"}), {85, 85, 85, 255, 255, 255}},
        {PngFile({.depth = 16, .colorType = 4}, {"\7\1\2\3"}), {7, 7, 7}},
        {PngFile({.depth = 16, .colorType = 6}, {"\1.\2.\3.\4."}), {1, 2, 3}},
        {PngFile({.width = 2, .depth = 1, .colorType = 3}, {"\x80"}, palette), {4, 5, 6, 1, 2, 3}},
        // Transparency shifts the pixels after the first.
        {PngFile({.width = 2, .depth = 1, .colorType = 3}, {"\x80"}, palette + PngChunk("tRNS", "\7\x08")),
         {4, 5, 6, 8, 1, 2}},
        {EncodeGif({2, {"\2\x08"}}), {200, 30, 30, 0, 0, 0}},
        {GifFile(GifFrame({2, {"\1\2"}}).replace(9, 1, "\x80...\4\5\6")), {4, 5, 6, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        recorder.Run(c.file);
        EXPECT_EQ(recorder.pixels, c.pixels) << "case " << &c - cases;
    }
}

TEST(ImageDecoder, DecodesJpegCloseToTheOriginal) {
    const Picture picture = TextPicture(50, 30);
    for (const Progressive progressive : {Progressive::No, Progressive::Yes}) {
        Recorder recorder;
        recorder.Run(EncodeJpeg(picture, progressive));
        ASSERT_EQ(recorder.pixels.size(), 50U * 30 * 3);
        auto decoded = recorder.pixels.begin();
        for (size_t y = 0; y < picture.rows.size(); ++y) {
            for (const uint8_t original : picture.RgbRow(y)) ASSERT_NEAR(*decoded++, original, 5) << "row " << y;
        }
    }
}

// A grey progressive JPEG whose scans hold no data, which the library reads as zeros.
std::string EmptyScans(char frameMarker, uint16_t side, int scans) {
    const std::string sideField = {static_cast<char>(side >> 8), static_cast<char>(side)};
    const auto oneCodeTable = [](char id) { return "\xFF\xC4\0\x14"s + id + '\1' + std::string(16, '\0'); };
    std::string file = "\xFF\xD8\xFF\xDB\0\x43\0"s + std::string(64, '\1') + oneCodeTable('\0');
    file += "\xFF"s + frameMarker + "\0\x0B\x08"s + sideField + sideField + "\1\1\x11\0"s;
    for (int i = 0; i < scans; ++i) file += "\xFF\xDA\0\x08\1\1\0\0\0\0"s;
    return file + "\xFF\xD9";
}

TEST(ImageDecoder, RefusesJpegsThatCostTooMuch) {
    constexpr char kHuffman = '\xC2';
    constexpr char kArithmetic = '\xCA';
    const struct {
        char coding;
        uint16_t side;
        int scans;
        bool decodes;
    } cases[] = {
        {kHuffman, 8192, 1, false},    {kHuffman, 8, 100, true},    {kHuffman, 8, 101, false},
        {kHuffman, 2048, 65, true},    {kHuffman, 2048, 66, false}, {kArithmetic, 1024, 8, true},
        {kArithmetic, 1024, 9, false},
    };
    for (const auto& c : cases) {
        Recorder firstRow;
        firstRow.acceptsRows = false;
        EXPECT_THAT(firstRow.Run(EmptyScans(c.coding, c.side, c.scans)),
                    testing::EndsWith(c.decodes ? " 0 =3 -> 3" : " =2 -> 2"))
            << c.side << " pixels, " << c.scans << " scans";
    }
}

}  // namespace
}  // namespace ImageLib

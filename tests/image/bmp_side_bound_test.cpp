#include <gtest/gtest.h>

#include "image/decode/any_image_decoder.hpp"
#include "tests/support/picture.hpp"

namespace ImageLib {
namespace {

// Notes the size of an image that is begun, and reads none of its rows.
struct Sizes : DecodedImageHandler {
    bool OnImageBegin(ImageFormat, ImageSize size) override {
        begun.push_back(size);
        return false;
    }
    bool OnRow(const Row&) override { return false; }

    std::vector<ImageSize> begun;
};

TEST(BmpSideBound, ReadsABitmapOf16384PixelsASideAndNoLarger) {
    const struct {
        int32_t width;
        int32_t height;
        bool read;
    } cases[] = {{16384, 1, true}, {1, 16384, true}, {16385, 1, false}, {1, 16385, false}};
    for (const auto& c : cases) {
        const size_t rowBytes = (3 * static_cast<size_t>(c.width) + 3) / 4 * 4;
        const std::string file =
            test::BmpFile({.width = c.width, .height = c.height}, std::string(rowBytes * c.height, '\0'));
        Sizes sizes;
        const Result result = AnyImageDecoder(sizes).Decode(file);
        EXPECT_EQ(result == Result::Error, !c.read) << c.width << " by " << c.height;
        ASSERT_EQ(sizes.begun.size(), c.read ? 1u : 0u) << c.width << " by " << c.height;
        if (c.read) {
            EXPECT_EQ(sizes.begun[0].width * sizes.begun[0].height, 16384u);
        }
    }
}

}  // namespace
}  // namespace ImageLib

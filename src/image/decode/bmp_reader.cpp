#include "image/decode/bmp_reader.hpp"

#include <algorithm>
#include <bit>

#include "kwb/base/little_endian.hpp"

namespace ImageLib {

namespace {

using kwb::ReadLittleEndian;

// The file header and the information header, which is taken to have 40 bytes whatever it says.
constexpr size_t kHeaderSize = 54;
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kWidthField = 18;
constexpr size_t kHeightField = 22;
constexpr size_t kDepthField = 28;
constexpr size_t kCompressionField = 30;

constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kMaxSide = 16384;
constexpr int64_t kPaletteEntrySize = 4;
constexpr int64_t kMaskSize = 4;

bool IsSupported(unsigned depth, uint32_t compression) {
    if (compression == kBitFields) return depth == 16;
    return compression == kUncompressed &&
           (depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
}

// A negative side, as top-down files have, reads as a huge one.
bool IsValidSide(uint32_t side) { return side >= 1 && side <= kMaxSide; }

Rgb ReadBgr(const char* bytes) {
    return {static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[1]), static_cast<uint8_t>(bytes[0])};
}

}  // namespace

BmpReader::ColorMask::ColorMask(uint16_t mask) : mask_(mask), shift_(std::max<int>(std::bit_width(mask), 5) - 5) {}

bool BmpReader::Open(std::string_view data) {
    unread_ = data;
    const std::optional<std::string_view> header = Take(kHeaderSize);
    if (!header || !header->starts_with("BM")) return false;

    size_ = {ReadLittleEndian<uint32_t>(*header, kWidthField), ReadLittleEndian<uint32_t>(*header, kHeightField)};
    depth_ = ReadLittleEndian<uint16_t>(*header, kDepthField);
    const auto compression = ReadLittleEndian<uint32_t>(*header, kCompressionField);
    if (!IsSupported(depth_, compression) || !IsValidSide(size_.width) || !IsValidSide(size_.height)) return false;

    const int64_t bytesBeforePixels =
        int64_t{ReadLittleEndian<uint32_t>(*header, kPixelOffsetField)} - static_cast<int64_t>(kHeaderSize);
    if (depth_ <= 8) return ReadPalette(bytesBeforePixels);
    return compression == kBitFields ? ReadMasks(bytesBeforePixels) : Skip(bytesBeforePixels);
}

bool BmpReader::ReadRow(std::span<uint8_t> pixels) {
    // Rows are padded to whole 32-bit words.
    const std::optional<std::string_view> line = Take((depth_ * size_.width + 31) / 32 * 4);
    if (!line) return false;
    if (depth_ <= 8) {
        ConvertIndexed(*line, pixels.data());
    } else if (depth_ == 16) {
        ConvertMasked(*line, pixels.data());
    } else {
        ConvertTrueColor(*line, pixels.data());
    }
    return true;
}

std::optional<std::string_view> BmpReader::Take(size_t count) {
    if (unread_.size() < count) return std::nullopt;
    const std::string_view taken = unread_.substr(0, count);
    unread_.remove_prefix(count);
    return taken;
}

bool BmpReader::Skip(int64_t count) { return count <= 0 || Take(static_cast<size_t>(count)); }

bool BmpReader::ReadPalette(int64_t bytesBeforePixels) {
    palette_ = StandardPalette(depth_);
    const int64_t fullCount = int64_t{1} << depth_;
    const int64_t count = std::clamp<int64_t>(bytesBeforePixels / kPaletteEntrySize, 0, fullCount);
    for (int64_t i = 0; i < count; ++i) {
        const std::optional<std::string_view> entry = Take(kPaletteEntrySize);
        if (!entry) return false;
        palette_[i] = ReadBgr(entry->data());
    }
    return Skip(bytesBeforePixels - fullCount * kPaletteEntrySize);
}

bool BmpReader::ReadMasks(int64_t bytesBeforePixels) {
    for (ColorMask* mask : {&red_, &green_, &blue_}) {
        const std::optional<std::string_view> field = Take(kMaskSize);
        if (!field) return false;
        *mask = ColorMask(ReadLittleEndian<uint16_t>(*field, 0));
    }
    return Skip(bytesBeforePixels - 3 * kMaskSize);
}

void BmpReader::ConvertIndexed(std::string_view line, uint8_t* pixel) const {
    const unsigned depth = depth_;
    const unsigned indexMask = (1U << depth) - 1;
    for (size_t bit = 0, end = size_.width * depth; bit < end; bit += depth) {
        const auto byte = static_cast<uint8_t>(line[bit / 8]);
        pixel = PutPixel(pixel, palette_[byte >> (8 - depth - bit % 8) & indexMask]);
    }
}

void BmpReader::ConvertMasked(std::string_view line, uint8_t* pixel) const {
    for (size_t x = 0; x < size_.width; ++x) {
        const auto value = ReadLittleEndian<uint16_t>(line, 2 * x);
        pixel = PutPixel(pixel, {red_.Extract(value), green_.Extract(value), blue_.Extract(value)});
    }
}

void BmpReader::ConvertTrueColor(std::string_view line, uint8_t* pixel) const {
    const size_t step = depth_ / 8;
    for (size_t at = 0, end = size_.width * step; at < end; at += step) pixel = PutPixel(pixel, ReadBgr(&line[at]));
}

}  // namespace ImageLib

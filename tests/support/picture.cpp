#include "tests/support/picture.hpp"

#include <zlib.h>

#include <algorithm>
#include <initializer_list>

#include "kwb/base/little_endian.hpp"

namespace test {
namespace {

using namespace std::string_literals;

template <class T>
std::string LittleEndian(std::initializer_list<uint32_t> values) {
    std::string bytes;
    for (const uint32_t value : values) kwb::AppendLittleEndian(bytes, static_cast<T>(value));
    return bytes;
}

std::string Reversed(std::string bytes) { return {bytes.rbegin(), bytes.rend()}; }
std::string BigEndian(uint32_t value) { return Reversed(LittleEndian<uint32_t>({value})); }
std::string Rgb(char index) { return {kPictureColors[size_t(index)].begin(), kPictureColors[size_t(index)].end()}; }

// Every `step`th pixel or row, from `start` on.
struct Pass {
    uint32_t start;
    uint32_t step;
};

}  // namespace

std::string Picture::RgbRow(size_t y) const {
    std::string bytes;
    for (const char index : rows[y]) bytes += Rgb(index);
    return bytes;
}

Picture TextPicture(uint32_t width, uint32_t height) {
    auto random = [state = 1U](uint32_t bound) mutable {
        state = state * 1103515245 + 12345;
        return (state >> 16) % bound;
    };
    std::string paper(width * 3 / 4 + 1, '\0');
    paper.resize(width, '\5');
    Picture picture{width, std::vector(height, paper)};
    for (uint32_t top = 2; top + 7 < height; top += 14) {
        uint32_t x = random(20);
        for (const uint32_t end = width - random(width / 2); x + 7 < end; x += 4 + random(9)) {
            const uint32_t run = 1 + random(6);
            const auto ink = static_cast<char>(1 + random(4));
            for (uint32_t y = top + random(3); y < top + 7; ++y) picture.rows[y].replace(x, run, run, ink);
            x += run;
        }
    }
    return picture;
}

std::string BmpFile(const BmpHeader& header, std::string_view rest) {
    return "BM" +
           LittleEndian<uint32_t>({0, 0, header.pixelOffset, 40, uint32_t(header.width), uint32_t(header.height)}) +
           LittleEndian<uint16_t>({1, header.depth}) + LittleEndian<uint32_t>({header.compression, 0, 0, 0, 0, 0}) +
           std::string(rest);
}

std::string EncodeBmp(const Picture& picture) {
    std::string pixels;
    for (auto row = picture.rows.rbegin(); row != picture.rows.rend(); ++row) {
        for (const char index : *row) pixels += Reversed(Rgb(index));
        pixels.append(picture.width % 4, '\0');
    }
    return BmpFile({.width = int32_t(picture.width), .height = int32_t(picture.rows.size())}, pixels);
}

std::string PngChunk(std::string_view type, std::string_view content) {
    const std::string checked = std::string(type).append(content);
    return BigEndian(content.size()) + checked +
           BigEndian(crc32_z(0, reinterpret_cast<const Bytef*>(checked.data()), checked.size()));
}

std::string PngFile(const PngHeader& header, const std::vector<std::string>& scanlines, std::string_view chunks) {
    std::string raw;
    for (const std::string& scanline : scanlines) raw += '\0' + scanline;
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);

    const std::string format = {char(header.depth), char(header.colorType), 0, 0, char(header.interlaced)};
    return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", BigEndian(header.width) + BigEndian(header.height) + format) +
           std::string(chunks) + PngChunk("IDAT", packed) + PngChunk("IEND", "");
}

std::string EncodePng(const Picture& picture, Interlaced interlaced) {
    using Passes = std::vector<std::pair<Pass, Pass>>;
    const Passes adam7 = {{{0, 8}, {0, 8}}, {{4, 8}, {0, 8}}, {{0, 4}, {4, 8}}, {{2, 4}, {0, 4}},
                          {{0, 2}, {2, 4}}, {{1, 2}, {0, 2}}, {{0, 1}, {1, 2}}};
    std::vector<std::string> scanlines;
    for (const auto& [across, down] : interlaced == Interlaced::Yes ? adam7 : Passes{{{0, 1}, {0, 1}}}) {
        for (size_t y = down.start; y < picture.rows.size() && across.start < picture.width; y += down.step) {
            std::string& scanline = scanlines.emplace_back();
            for (size_t x = across.start; x < picture.width; x += across.step) scanline += Rgb(picture.rows[y][x]);
        }
    }
    return PngFile({.width = picture.width, .height = uint32_t(picture.rows.size()), .interlaced = interlaced},
                   scanlines);
}

// With 7-bit pixels and a clear code in each block, every code is one byte and stands for itself.
std::string GifFrame(const Picture& picture, Interlaced interlaced) {
    constexpr size_t kPixelsPerBlock = 100;
    using Passes = std::vector<Pass>;
    std::string pixels;
    for (const Pass& pass : interlaced == Interlaced::Yes ? Passes{{0, 8}, {4, 8}, {2, 4}, {1, 2}} : Passes{{0, 1}}) {
        for (size_t y = pass.start; y < picture.rows.size(); y += pass.step) pixels += picture.rows[y];
    }
    std::string frame = "," + LittleEndian<uint16_t>({0, 0, picture.width, uint32_t(picture.rows.size())}) +
                        (interlaced == Interlaced::Yes ? '\x40' : '\0') + '\7';
    for (size_t at = 0; at < pixels.size(); at += kPixelsPerBlock) {
        const std::string block = '\x80' + pixels.substr(at, kPixelsPerBlock);
        frame += char(block.size()) + block;
    }
    return frame + "\1\x81\0"s;
}

std::string GifFile(std::string_view records) {
    std::string file = "GIF89a\1\0\1\0\x82\0\0"s;
    for (char index = 0; index < 8; ++index) file += Rgb(index);
    return file.append(records) + ';';
}

}  // namespace test

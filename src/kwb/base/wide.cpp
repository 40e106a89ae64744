#include "kwb/base/wide.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace kwb {
namespace {

constexpr int kContinuationBits = 6;
constexpr unsigned kContinuationMask = 0x3F;

char Continuation(unsigned bits) { return static_cast<char>(0x80 | (bits & kContinuationMask)); }

}  // namespace

std::u16string Latin1ToWide(std::string_view bytes) {
    std::u16string wide(bytes.size(), 0);
    std::transform(bytes.begin(), bytes.end(), wide.begin(), [](unsigned char byte) { return byte; });
    return wide;
}

std::string WideToNarrowClamped(std::u16string_view wide) {
    std::string bytes(wide.size(), 0);
    std::transform(wide.begin(), wide.end(), bytes.begin(),
                   [](char16_t unit) { return std::min<char16_t>(unit, 255); });
    return bytes;
}

std::u16string Utf8ToWide(std::string_view bytes) {
    std::u16string wide;
    wide.reserve(bytes.size());
    uint32_t value = 0;
    int missing = 0;
    for (const unsigned char byte : bytes) {
        if (missing > 0) {
            value = value << kContinuationBits | (byte & kContinuationMask);
            --missing;
        } else if (const int length = std::countl_one(byte); length >= 2 && length <= 4) {
            value = byte & (0x7F >> length);
            missing = length - 1;
        } else {
            value = byte & 0x7F;
        }
        if (missing == 0) wide += static_cast<char16_t>(value);
    }
    return wide;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string bytes;
    bytes.reserve(wide.size());
    for (const unsigned unit : wide) {
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += {static_cast<char>(0xC0 | unit >> 6), Continuation(unit)};
        } else {
            bytes += {static_cast<char>(0xE0 | unit >> 12), Continuation(unit >> 6), Continuation(unit)};
        }
    }
    return bytes;
}

}  // namespace kwb

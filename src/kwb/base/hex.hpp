/*
 * Writes bytes as hexadecimal text, high half first: 0xAF becomes "af".
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kwb {

// Two lower-case digits for each byte.
inline void AppendHex(std::string& text, std::span<const uint8_t> bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
}

inline std::string ToHex(std::span<const uint8_t> bytes) {
    std::string text;
    // Two digits per byte are reserved up front, so appending does not reallocate.
    text.reserve(2 * bytes.size());
    AppendHex(text, bytes);
    return text;
}

}  // namespace kwb

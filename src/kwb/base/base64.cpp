/*
 * Turns bytes into base64 text and back, one group at a time; decoding leaves each group to
 * DecodeBase64Quad, which finds the digits' values through the codec.
 */
#include "kwb/base/base64.hpp"

#include <algorithm>

namespace kwb {

std::string CBase64Codec::Encode(std::string_view bytes) const {
    // The size is rounded up to whole groups and filled with pads, so a short last group needs
    // only its digits written: the single byte 0x4D gives the digits 19 and 16, "TQ", and keeps
    // "==" behind them.
    std::string text((bytes.size() + kGroupBytes - 1) / kGroupBytes * kGroupDigits, digits_[kPad]);
    for (char* group = text.data(); !bytes.empty(); group += kGroupDigits) {
        const size_t count = std::min(bytes.size(), kGroupBytes);
        uint32_t bits = 0;
        for (size_t i = 0; i < count; ++i) bits |= uint32_t{static_cast<uint8_t>(bytes[i])} << (16 - 8 * i);
        for (size_t i = 0; i <= count; ++i) group[i] = digits_[bits >> (18 - 6 * i) & 0x3F];
        bytes.remove_prefix(count);
    }
    return text;
}

size_t CBase64Codec::Decode(std::string_view text, char* out) const {
    size_t written = 0;
    for (; text.size() >= kGroupDigits; text.remove_prefix(kGroupDigits)) {
        written += DecodeBase64Quad(text.data(), out + written, *this);
    }
    return written;
}

std::string CBase64Codec::Decode(std::string_view text) const {
    std::string bytes(text.size() / kGroupDigits * kGroupBytes, '\0');
    bytes.resize(Decode(text, bytes.data()));
    return bytes;
}

}  // namespace kwb

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// The digit table of one base64 alphabet, with its reverse map. Immutable, so any number of threads may share one.
class CBase64Codec {
public:
    static constexpr uint8_t kPad = 64;          // the value of the pad character
    static constexpr uint8_t kNotADigit = 0xFF;  // the value of every byte outside the alphabet
    static constexpr size_t kGroupDigits = 4;
    static constexpr size_t kGroupBytes = 3;

    // `alphabet` is the 64 digits and the pad character. A shorter one is filled up with '?', and a character that
    // occurs twice has its later value.
    explicit constexpr CBase64Codec(std::string_view alphabet) {
        values_.fill(kNotADigit);
        for (size_t i = 0; i < digits_.size(); ++i) {
            digits_[i] = i < alphabet.size() ? alphabet[i] : '?';
            values_[static_cast<uint8_t>(digits_[i])] = static_cast<uint8_t>(i);
        }
    }

    // 0 to 63 for a digit, else kPad or kNotADigit.
    constexpr uint8_t ValueOf(char character) const { return values_[static_cast<uint8_t>(character)]; }

    // Padded to a multiple of four characters, without line breaks.
    std::string Encode(std::string_view bytes) const;

    // Decodes each group of four characters on its own, as DecodeBase64Quad does, and ignores an incomplete last
    // group. Line breaks are not skipped. Never fails.
    std::string Decode(std::string_view text) const;

    // The same into `out`, which has room for three bytes per group. Returns the number of bytes written.
    size_t Decode(std::string_view text, char* out) const;

private:
    std::array<char, kPad + 1> digits_{};
    std::array<uint8_t, 256> values_{};
};

// The alphabet of RFC 4648.
inline constexpr CBase64Codec kStandardBase64{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="};

inline std::string Base64Encode(std::string_view bytes) { return kStandardBase64.Encode(bytes); }

// Decodes the four characters at `quad` into `out`, which has room for three bytes, and returns how many count: one
// when the third character is the pad (the fourth is then ignored), two when the fourth is, else three. A group with
// an earlier pad or a character outside the alphabet gives "???".
inline size_t DecodeBase64Quad(const char* quad, char* out, const CBase64Codec& codec = kStandardBase64) {
    constexpr uint32_t kPad = CBase64Codec::kPad;
    const uint32_t first = codec.ValueOf(quad[0]);
    const uint32_t second = codec.ValueOf(quad[1]);
    const uint32_t third = codec.ValueOf(quad[2]);
    const uint32_t fourth = codec.ValueOf(quad[3]);
    if ((first | second) >= kPad || third > kPad || (third != kPad && fourth > kPad)) [[unlikely]] {
        out[0] = out[1] = out[2] = '?';
        return 3;
    }
    out[0] = static_cast<char>(first << 2 | second >> 4);
    if (third == kPad) [[unlikely]]
        return 1;
    out[1] = static_cast<char>(second << 4 | third >> 2);
    if (fourth == kPad) [[unlikely]]
        return 2;
    out[2] = static_cast<char>(third << 6 | fourth);
    return 3;
}

}  // namespace kwb

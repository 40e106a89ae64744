#include "kwb/mime/chunk_decoder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/mime/hex_escape.hpp"

namespace kwb {
namespace {

constexpr size_t kQuadDigits = CBase64Codec::kGroupDigits;
constexpr size_t kQuadBytes = CBase64Codec::kGroupBytes;

// Digits left over from the last chunk may complete a quad, and a quad is stored as a whole word.
constexpr size_t kOutputSlack = 8;

// For each place in a quad and each character: its bits where they belong among the three bytes, laid out as they are
// stored. Whatever is not a digit sets the fourth byte.
using QuadBits = std::array<uint8_t, 4>;
constexpr uint32_t kNotADigitBits = std::bit_cast<uint32_t>(QuadBits{0, 0, 0, 1});
constexpr auto kDigitBits = [] {
    std::array<std::array<uint32_t, 256>, kQuadDigits> table{};
    for (size_t place = 0; place < kQuadDigits; ++place) {
        for (size_t c = 0; c < 256; ++c) {
            const uint32_t value = kStandardBase64.ValueOf(static_cast<char>(c));
            const uint32_t bits = value << (6 * (kQuadDigits - 1 - place));
            const QuadBits bytes{static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                                 static_cast<uint8_t>(bits), 0};
            table[place][c] = value < CBase64Codec::kPad ? std::bit_cast<uint32_t>(bytes) : kNotADigitBits;
        }
    }
    return table;
}();

// Decodes the quads of plain digits that `text` begins with, which is usually a whole line, and returns their number.
size_t DecodePlainQuads(std::string_view text, char* out) {
    const size_t available = text.size() / kQuadDigits;
    for (size_t count = 0; count < available; ++count) {
        const auto* quad = reinterpret_cast<const uint8_t*>(text.data()) + count * kQuadDigits;
        const uint32_t bits =
            kDigitBits[0][quad[0]] | kDigitBits[1][quad[1]] | kDigitBits[2][quad[2]] | kDigitBits[3][quad[3]];
        if (bits & kNotADigitBits) return count;
        std::memcpy(out + count * kQuadBytes, &bits, sizeof bits);
    }
    return available;
}

}  // namespace

void KWBChunkDecoder::SetEncoding(const CHeaderBlock& headers) {
    const std::string name = headers.GetValue("Content-Transfer-Encoding").value_or("");
    encoding_ = EqualsNoCase(name, "base64")             ? Encoding::Base64
                : EqualsNoCase(name, "Quoted-Printable") ? Encoding::QuotedPrintable
                                                         : Encoding::None;
    quadLength_ = 0;
    escape_ = Escape::None;
}

std::string_view KWBChunkDecoder::Decode(std::string_view chunk) {
    if (encoding_ == Encoding::None) return chunk;
    if (output_.size() < chunk.size() + kOutputSlack) output_.resize(chunk.size() + kOutputSlack);
    char* const out = output_.data();
    return {out, encoding_ == Encoding::Base64 ? DecodeBase64(chunk, out) : DecodeQuotedPrintable(chunk, out)};
}

// Bytes outside the alphabet are skipped. A pad ends its quad, not the body.
char* KWBChunkDecoder::DecodeBase64(std::string_view chunk, char* out) {
    for (; !chunk.empty(); chunk.remove_prefix(1)) {
        if (quadLength_ == 0) {
            const size_t quads = DecodePlainQuads(chunk, out);
            out += quads * kQuadBytes;
            chunk.remove_prefix(quads * kQuadDigits);
            if (chunk.empty()) break;
        }
        if (kStandardBase64.ValueOf(chunk.front()) == CBase64Codec::kNotADigit) continue;
        quad_[quadLength_++] = chunk.front();
        if (quadLength_ == kQuadDigits) {
            out += DecodeBase64Quad(quad_.data(), out);
            quadLength_ = 0;
        }
    }
    return out;
}

char* KWBChunkDecoder::DecodeQuotedPrintable(std::string_view chunk, char* out) {
    for (; !chunk.empty(); chunk.remove_prefix(1)) {
        if (escape_ != Escape::None) {
            out = ContinueEscape(chunk.front(), out);
            continue;
        }
        // Text in other scripts is one escape after the other, with nothing to search through.
        if (chunk.front() != '=') {
            const std::string_view plain = chunk.substr(0, chunk.find('='));
            out = std::copy(plain.begin(), plain.end(), out);
            chunk.remove_prefix(plain.size());
            if (chunk.empty()) break;
        }
        escape_ = Escape::AfterEquals;
    }
    return out;
}

char* KWBChunkDecoder::ContinueEscape(char c, char* out) {
    const Escape escape = std::exchange(escape_, Escape::None);
    if (escape == Escape::AfterCr) return out;
    if (escape == Escape::AfterHighDigit) {
        *out++ = DecodeHexEscape(highDigit_, c);
    } else if (IsHexDigit(c)) {
        highDigit_ = c;
        escape_ = Escape::AfterHighDigit;
    } else if (c == '\r') {
        escape_ = Escape::AfterCr;
    } else if (c != '\n' && c != ' ') {
        *out++ = c == '_' ? ' ' : c;
    }
    return out;
}

}  // namespace kwb

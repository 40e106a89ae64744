/*
 * Turns bytes into UTF-16 along a few paths. Single-byte sets with a table or a small rule go
 * through MapBytes, Gb12345 walks its byte pairs itself, and the others hand the text to iconv or
 * a base conversion, some only after checking which bytes occur. In the table lookups kUnmapped
 * marks a failure, which becomes nullopt before the caller sees it.
 */
#include "kwb/text/charset_facets.hpp"

#include <cstdint>

#include "kwb/base/wide.hpp"
#include "kwb/text/charset_tables.hpp"
#include "kwb/text/iconv_facet.hpp"

namespace kwb::facets {
namespace {

constexpr uint8_t kHighBit = 0x80;
constexpr uint8_t kFirstEucByte = 0xA1;
constexpr size_t kEucRowLength = 94;

constexpr bool InRange(uint8_t byte, uint8_t first, uint8_t last) { return byte >= first && byte <= last; }
constexpr bool IsEucByte(uint8_t byte) { return InRange(byte, kFirstEucByte, 0xFE); }

// `unitOf` gives kUnmapped for an invalid byte.
template <class UnitOf>
Wide MapBytes(std::string_view bytes, UnitOf unitOf) {
    std::u16string wide;
    for (const char byte : bytes) {
        wide += unitOf(static_cast<uint8_t>(byte));
        if (wide.back() == kUnmapped) return std::nullopt;
    }
    return wide;
}

Wide MapUpperHalf(std::string_view bytes, std::u16string_view table) {
    // The table must hold 128 units, since byte 0xFF reads table[127].
    return MapBytes(bytes, [table](uint8_t byte) { return byte < kHighBit ? char16_t{byte} : table[byte - kHighBit]; });
}

// Whether the text holds only ASCII and pairs that begin with an accepted byte.
template <class Predicate>
bool HasOnlyLeadBytes(std::string_view bytes, Predicate accepts) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte < kHighBit) continue;
        if (!accepts(byte)) return false;
        // Steps over the second byte without looking at it. A lead byte that ends the text passes
        // too and is left to the conversion that follows.
        ++i;
    }
    return true;
}

char16_t Gb12345Unit(uint8_t row, uint8_t cell) {
    if (!IsEucByte(row) || !IsEucByte(cell)) return kUnmapped;
    // The pair 0xB0 0xA1 gives 15 * 94 + 0 = 1410. The table stops at its last used cell, so a
    // well-formed pair can still lie behind its end.
    const size_t index = static_cast<size_t>(row - kFirstEucByte) * kEucRowLength + (cell - kFirstEucByte);
    return index < kGb12345Cells.size() ? kGb12345Cells[index] : kUnmapped;
}

}  // namespace

Wide Latin1(std::string_view bytes) { return Latin1ToWide(bytes); }
Wide LenientUtf8(std::string_view bytes) { return Utf8ToWide(bytes); }

Wide Cp1006(std::string_view bytes) { return MapUpperHalf(bytes, kCp1006UpperHalf); }
Wide Cp1255(std::string_view bytes) { return IconvEachByteToWide("CP1255", bytes); }
Wide Cp1258(std::string_view bytes) { return IconvEachByteToWide("CP1258", bytes); }
Wide MacTurkish(std::string_view bytes) { return MapUpperHalf(bytes, kMacTurkishUpperHalf); }

Wide Gb12345(std::string_view bytes) {
    std::u16string wide;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        // For a pair this moves `i` on to the second byte, which the next line reads; for ASCII
        // `i` stays put.
        if (byte >= kHighBit && ++i == bytes.size()) return std::nullopt;
        wide += byte < kHighBit ? char16_t{byte} : Gb12345Unit(byte, static_cast<uint8_t>(bytes[i]));
        if (wide.back() == kUnmapped) return std::nullopt;
    }
    return wide;
}

Wide Iso2022Jp(std::string_view bytes) {
    Wide wide = IconvToWide("ISO-2022-JP", bytes);
    // The order matters: ISO-2022-JP is all 7-bit, so Shift-JIS would take its escape sequences
    // for plain characters.
    return wide ? wide : IconvToWide(kShiftJis, bytes);
}

Wide Jis0201(std::string_view bytes) {
    return MapBytes(bytes, [](uint8_t byte) -> char16_t {
        if (byte == '\\') return u'¥';
        if (byte == '~') return u'‾';
        if (byte < kHighBit) return byte;
        // 0xB1 gives U+FF61 + 0x10 = U+FF71.
        return InRange(byte, 0xA1, 0xDF) ? static_cast<char16_t>(u'｡' + byte - 0xA1) : kUnmapped;
    });
}

Wide Jis0208(std::string_view bytes) {
    std::string euc(bytes);
    for (char& byte : euc) {
        // Sets the high bit, so 0x30 0x21 becomes 0xB0 0xA1. A byte that already had it drops
        // below 0x80 and fails the check.
        byte = static_cast<char>(byte ^ kHighBit);
        if (!IsEucByte(static_cast<uint8_t>(byte))) return std::nullopt;
    }
    return IconvToWide("EUC-JP", euc);
}

Wide Euc0208(std::string_view bytes) {
    // EUC-JP's shift bytes 0x8E and 0x8F lie below 0xA1, so the sets they introduce are refused.
    return HasOnlyLeadBytes(bytes, IsEucByte) ? IconvToWide("EUC-JP", bytes) : std::nullopt;
}

// The other lead bytes are half-width kana and vendors' extensions.
Wide ShiftJis0208(std::string_view bytes) {
    const auto isStandardRow = [](uint8_t lead) {
        return InRange(lead, 0x81, 0x84) || InRange(lead, 0x88, 0x9F) || InRange(lead, 0xE0, 0xEA);
    };
    return HasOnlyLeadBytes(bytes, isStandardRow) ? IconvToWide(kShiftJis, bytes) : std::nullopt;
}

}  // namespace kwb::facets

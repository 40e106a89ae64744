#pragma once

#include <string_view>

// Code pages that iconv lacks. tools/make_charset_tables.pl writes their definitions.
namespace kwb::facets {

inline constexpr char16_t kUnmapped = u'\uFFFD';

// The bytes 0x80 to 0xFF.
extern const std::u16string_view kCp1006UpperHalf;
extern const std::u16string_view kMacTurkishUpperHalf;

// Rows of 94 cells, up to the last that is in use.
extern const std::u16string_view kGb12345Cells;

}  // namespace kwb::facets

#pragma once

#include <optional>
#include <string>
#include <string_view>

// The character sets that iconv lacks, or does not read the way we need. Each gives nothing for invalid bytes.
namespace kwb::facets {

using Wide = std::optional<std::u16string>;

// These two never fail.
Wide Latin1(std::string_view bytes);
Wide LenientUtf8(std::string_view bytes);

Wide Cp1006(std::string_view bytes);
Wide Cp1255(std::string_view bytes);
Wide Cp1258(std::string_view bytes);
Wide MacTurkish(std::string_view bytes);

// In its EUC form, like GB 2312.
Wide Gb12345(std::string_view bytes);

// Mail labelled ISO-2022-JP is often Shift-JIS, which is tried second.
Wide Iso2022Jp(std::string_view bytes);
Wide Jis0201(std::string_view bytes);
// JIS X 0208 as bare pairs of 7-bit bytes; and, together with ASCII, in its EUC and Shift-JIS forms.
Wide Jis0208(std::string_view bytes);
Wide Euc0208(std::string_view bytes);
Wide ShiftJis0208(std::string_view bytes);

// iconv's own SHIFT_JIS turns '\' and '~' into other characters.
inline constexpr char kShiftJis[] = "CP932";

}  // namespace kwb::facets

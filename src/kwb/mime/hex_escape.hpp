#pragma once

#include "kwb/base/ascii.hpp"

namespace kwb {

// The byte of a quoted-printable "=XY" whose X is a hexadecimal digit. Any other Y gives 0xFF.
constexpr char DecodeHexEscape(char high, char low) {
    return IsHexDigit(low) ? static_cast<char>(HexValue(high) * 16 + HexValue(low)) : '\xff';
}

}  // namespace kwb

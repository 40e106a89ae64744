#pragma once

#include <cstdint>
#include <string_view>

namespace kwb {

struct ParsedIPv4 {
    uint32_t value = 0;  // The first part is the highest byte. Holds what was read even when the text is not valid.
    bool valid = false;  // There were exactly four parts, and the value is not 0.
};

// Reads a dotted address leniently: each part counts with its leading decimal digits, and a part above 255 spills into
// the bytes before it.
ParsedIPv4 ParseIPv4(std::string_view text);

}  // namespace kwb

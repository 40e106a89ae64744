#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Numbered hosts are configured as patterns such as "host%d.example.com". The patterns come from outside, so they
// never reach printf.

namespace kwb {

// Puts `number` in the place of the first integer conversion ("%d", "%02d", "%u") and '%' in the place of "%%".
// Everything else is copied.
std::string FormatHostNumber(std::string_view pattern, uint32_t number);

// The trimmed fields of an escaped comma list of URLs, each followed by `suffix`. A field that holds "%d" stands for
// five, numbered 0 to 4; any other '%' is left alone, since URLs have escapes of their own.
std::vector<std::string> SplitTrimmedList(std::string_view list, std::string_view suffix = {});

}  // namespace kwb

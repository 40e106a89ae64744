#pragma once

#include <string>
#include <string_view>

namespace kwb {

// Without leading blanks and tabs.
std::u16string_view TrimLeftW(std::u16string_view text);

// Removes every "?=" and then every " =?UTF-8?Q?", those that a removal brings together included.
std::string StripUtf8QMarkers(std::string_view text);

}  // namespace kwb

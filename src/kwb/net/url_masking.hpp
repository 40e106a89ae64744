#pragma once

#include <string>
#include <string_view>

namespace kwb {

// For traces: the text with stars in the place of the password of every "user:password@" in it.
std::string MaskUrlPasswords(std::string_view text);

}  // namespace kwb

#pragma once

#include <string_view>

#include "kwb/base/ascii.hpp"

namespace VORNSDK {

// A text argument of the host. NULL reads as empty.
inline std::string_view HostText(const char* text) { return kwb::OrEmpty(text); }

}  // namespace VORNSDK

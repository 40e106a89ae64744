#pragma once

#include <string_view>

namespace VORNSDK {

// A text argument of the host. NULL reads as empty.
inline std::string_view HostText(const char* text) { return text ? text : ""; }

}  // namespace VORNSDK

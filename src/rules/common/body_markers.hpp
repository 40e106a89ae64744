#pragma once

#include <string_view>

namespace VORNSDK {

// Fed to the scanners and the fixed-string searches around each text part, so that rules can match a body's edges.
inline constexpr std::string_view kBeginBodyMarker = "zylo-begin-body";
inline constexpr std::string_view kEndBodyMarker = "zylo-end-body";

}  // namespace VORNSDK

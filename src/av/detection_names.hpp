#pragma once

#include <cstdint>
#include <string_view>

// The names under which the Center knows the library's numbers. A number without one gives the empty text.
namespace VORNSDK {

std::string_view ScanResultName(int32_t result);
std::string_view DetectionTypeName(int32_t type);
std::string_view DetectionAccuracyName(int32_t accuracy);

}  // namespace VORNSDK

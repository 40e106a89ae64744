#pragma once

#include <string>
#include <string_view>

namespace VORNSDK {

// The dotted address from which this machine reaches `centerAddress`, or else the first that it has.
// Throws CGeneralError 1 when it has none.
std::string GetMachineIP(std::string_view centerAddress);

}  // namespace VORNSDK

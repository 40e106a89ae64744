#pragma once

#include <span>
#include <string>

#include "vornsdk/mib.hpp"

namespace VORNSDK {

// One line "<table>: <64 values>" for each report table that has a counter among `scalars`; the other columns hold 0.
// A scalar that no table lists is traced and left out.
std::string FormatReport(std::span<const CSnmpValue> scalars);

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vornsdk/mib.hpp"

namespace VORNSDK {

// Every scalar with its present value, in the order of the OIDs.
std::vector<CSnmpValue> ReadAllScalars(const CSnmpRootNode& root);

// The value of the first scalar of exactly that name, clamped. None when its type is no 32-bit number.
std::optional<int32_t> ReadCounter(const CSnmpRootNode& root, std::string_view name);

}  // namespace VORNSDK

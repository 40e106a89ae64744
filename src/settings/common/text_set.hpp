#pragma once

#include <functional>
#include <set>
#include <string>

namespace VORNSDK {

// Ordered, compared exactly, and searchable with a string_view.
using TextSet = std::set<std::string, std::less<>>;

}  // namespace VORNSDK

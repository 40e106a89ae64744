#pragma once

#include <cstdint>
#include <set>
#include <string_view>

namespace VORNSDK {

// Spam classes by number: None 0, Unknown 1, Suspect 2, Bulk 3, Confirmed 4, ValidBulk 5, NonSpam 6.
using SpamClassSet = std::set<int32_t>;

inline constexpr int32_t kBulkClassNumber = 3;
inline constexpr int32_t kConfirmedClassNumber = 4;

// Reads a comma list of those names. Case and blanks count; what is no name is dropped.
SpamClassSet ParseSpamClassSet(std::string_view list);

}  // namespace VORNSDK

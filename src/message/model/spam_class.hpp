#pragma once

#include <cstdint>

// Hosts and the Center know these numbers. Rules and replies may bring others, which are carried along unchanged.
namespace VORNSDK {

enum class SpamClass : int32_t { NonSpam = 0, Unknown = 1, Suspected = 2, Bulk = 3, Confirmed = 4, ValidBulk = 5 };

// Compared by number, so NonVirus outranks Virus.
enum class VodLevel : int32_t { Unknown = 0, Medium = 1, High = 2, Virus = 3, NonVirus = 4 };

// The Center's word on one value in a virus outbreak, from which a level is derived.
enum class OutbreakClass : int32_t { Unknown = 0, Suspected = 1, Virus = 2, NonVirus = 3 };

// The two levels of confirmed spam that mark it as malicious, in tenths.
inline constexpr int32_t kMaliciousLevel1 = 30;
inline constexpr int32_t kMaliciousLevel2 = 46;

}  // namespace VORNSDK

#pragma once

#include <cstdint>

// A rule set's scan mode says which view of a message it gets. The numbers are the Center's.
namespace VORNSDK::scan_mode {

// Of the scanners and the fixed strings.
inline constexpr int32_t kDecodedText = 1;
inline constexpr int32_t kRawMessage = 2;
inline constexpr int32_t kReserved = 3;  // loaded, and fed nothing
inline constexpr int32_t kLowerCaseText = 4;

// Of the eval rules.
inline constexpr int32_t kEvalHeader = 0;
inline constexpr int32_t kEvalText = 1;
inline constexpr int32_t kEvalHeaderAndText = 2;  // loaded, and fed nothing
inline constexpr int32_t kEvalRaw = 3;
inline constexpr int32_t kEvalUrl = 4;

inline constexpr int32_t kCompoundBefore = 1;
inline constexpr int32_t kCompoundAfter = 2;  // never run, though its rules may be operands

}  // namespace VORNSDK::scan_mode

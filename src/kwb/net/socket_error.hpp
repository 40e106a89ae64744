#pragma once

#include <cstdint>

namespace kwb {

// KWBSocketExcep carries the WinSock numbers, since those are what error texts show and operators look up.
inline constexpr int32_t kSocketInvalidArgument = 10022;
inline constexpr int32_t kSocketAddressInUse = 10048;
inline constexpr int32_t kSocketConnectionReset = 10054; // also for an orderly close by the peer
inline constexpr int32_t kSocketHostNotFound = 11001;

// Throws a traced KWBSocketExcep for an errno value. One without a WinSock counterpart keeps its number.
[[noreturn]] void ThrowSocketError(int systemError);

} // namespace kwb

#pragma once

#include <cstdint>

#include "kwb/base/format.hpp"

// The record of what the engine does. Tracing never fails or blocks, leaves errno alone, and formats nothing while
// nobody listens. A reader binds a datagram socket under a channel's name in the private temporary folder.
namespace kwb {

inline constexpr char kTraceChannelName[] = "Orvanta_Trace_Mailslot";
inline constexpr char kDiagChannelName[] = "Orvanta_Diag_Mailslot";

inline constexpr int32_t kDiagError = 0;
inline constexpr int32_t kDiagNotice = 1;

// Worth asking before building an expensive argument.
bool IsTracing() noexcept;

// Writes a line to the trace channel.
[[gnu::format(printf, 1, 2)]] void KwbTrace(const char* format, ...) noexcept;

// Writes a line to the trace channel, then to the diagnostic channel, then to the callback.
[[gnu::format(printf, 2, 3)]] void KwbTraceDiag(int32_t level, const char* format, ...) noexcept;

// Reports a broken assumption; the caller goes on.
void KwbTraceAssert(const char* expression, const char* file, int line) noexcept;

using TraceCallback = void (*)(int32_t level, const char* text);
void KwbSetTraceCallback(TraceCallback callback) noexcept;

}  // namespace kwb

// The arguments for a line that begins with "[%s:%d]".
#define KWB_HERE __FILE_NAME__, __LINE__

#pragma once

#include <cstdarg>
#include <string>

// printf into a std::string. Text from outside is only ever an argument, never the format. "%f" follows the host's
// locale: floating-point values go through FormatFixed.
namespace kwb {

// What one call produces beyond this is cut off.
inline constexpr size_t kMaxFormattedLength = 20479;

[[gnu::format(printf, 1, 2)]] std::string FormatString(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatStringV(const char* format, va_list arguments);

// The target's own text may be among the arguments.
[[gnu::format(printf, 2, 3)]] void FormatStringTo(std::string& target, const char* format, ...);
[[gnu::format(printf, 2, 3)]] std::string& AppendFormat(std::string& target, const char* format, ...);

}  // namespace kwb

// The two arguments that "%.*s" takes for a string_view.
#define KWB_SV(view) static_cast<int>((view).size()), ((view).empty() ? "" : (view).data())

/*
 * Formats through a fixed buffer on the stack in FormatStringV, which the variadic functions
 * share.
 */
#include "kwb/base/format.hpp"

#include <algorithm>
#include <cstdio>

namespace kwb {

std::string FormatStringV(const char* format, va_list arguments) {
    char text[kMaxFormattedLength + 1];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    // vsnprintf returns the length that the whole text would have, or a negative value on failure:
    // 30000 is clamped to 20479, and -1 gives an empty string.
    return std::string(text, std::clamp<int>(length, 0, kMaxFormattedLength));
}

std::string FormatString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatStringV(format, arguments);
    va_end(arguments);
    return text;
}

void FormatStringTo(std::string& target, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The text is complete before the target is assigned, so arguments may point into the target.
    target = FormatStringV(format, arguments);
    va_end(arguments);
}

std::string& AppendFormat(std::string& target, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    target += FormatStringV(format, arguments);
    va_end(arguments);
    return target;
}

}  // namespace kwb

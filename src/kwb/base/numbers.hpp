#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers to and from text, the same under every locale. The readers are as lenient as strtol: they skip white space,
// take a sign, stop at the first character that does not fit, and give 0 for a text without digits.
namespace kwb {

// As a base: "0x" means hexadecimal, a leading "0" octal, anything else decimal.
inline constexpr int kDetectBase = 0;

template <class T>
struct Scanned {
    T value = 0;
    size_t length = 0;  // of the text that was used; 0 when it holds no number
    bool overflowed = false;
};

// A value beyond the type's range is clamped to it.
Scanned<int32_t> ScanInt32(std::string_view text, int base = 10);
Scanned<int64_t> ScanInt64(std::string_view text, int base = 10);

// A minus sign negates, so "-1" is 4294967295. A magnitude beyond 32 bits gives 4294967295 as well.
Scanned<uint32_t> ScanUInt32(std::string_view text, int base = 10);

// Decimal notation with an optional exponent; "inf", "nan" and hexadecimal are no numbers.
Scanned<double> ScanDouble(std::string_view text);

inline int32_t ParseInt32(std::string_view text, int base = 10) { return ScanInt32(text, base).value; }
inline int64_t ParseInt64(std::string_view text, int base = 10) { return ScanInt64(text, base).value; }
inline uint32_t ParseUInt32(std::string_view text, int base = 10) { return ScanUInt32(text, base).value; }
inline double ParseDouble(std::string_view text) { return ScanDouble(text).value; }

// True for decimal digits with an optional "-" before them and nothing but blanks and tabs around.
bool IsSignedInteger(std::string_view text);

// As "%.*f" writes it in the C locale.
std::string FormatFixed(double value, int decimals);

}  // namespace kwb

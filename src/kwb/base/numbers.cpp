#include "kwb/base/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

struct Unsigned {
    std::string_view rest;
    bool negative = false;
};

Unsigned SkipSpaceAndSign(std::string_view text) {
    text = TrimLeft(text, IsSpace);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    return {text, negative};
}

// Steps over a "0x" that belongs to the number, and returns the base of the digits.
int SkipBasePrefix(std::string_view& digits, int base) {
    const bool hasHexPrefix = digits.size() > 2 && StartsWithNoCase(digits, "0x") && IsHexDigit(digits[2]);
    if (hasHexPrefix && (base == kDetectBase || base == 16)) {
        digits.remove_prefix(2);
        return 16;
    }
    if (base != kDetectBase) return base;
    return digits.starts_with('0') ? 8 : 10;
}

template <class T>
Scanned<T> ScanInteger(std::string_view text, int base) {
    using Limits = std::numeric_limits<T>;
    auto [digits, negative] = SkipSpaceAndSign(text);
    base = SkipBasePrefix(digits, base);

    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error == std::errc::invalid_argument) return {};

    const size_t length = end - text.data();
    const bool towardMinimum = negative && Limits::is_signed;
    const uint64_t largest = static_cast<uint64_t>(Limits::max()) + (towardMinimum ? 1 : 0);
    if (error != std::errc() || magnitude > largest)
        return {towardMinimum ? Limits::min() : Limits::max(), length, true};
    return {static_cast<T>(negative ? 0 - magnitude : magnitude), length};
}

// For a number outside the range of double, tells a tiny one from a huge one.
bool IsTiny(std::string_view number) {
    const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
    const int64_t exponent = mantissa.size() < number.size() ? ParseInt32(number.substr(mantissa.size() + 1)) : 0;
    const int64_t point = std::min(mantissa.find('.'), mantissa.size());
    const int64_t firstDigit = mantissa.find_first_of("123456789");
    return point - firstDigit + exponent < 0;
}

}  // namespace

Scanned<int32_t> ScanInt32(std::string_view text, int base) { return ScanInteger<int32_t>(text, base); }

Scanned<int64_t> ScanInt64(std::string_view text, int base) { return ScanInteger<int64_t>(text, base); }

Scanned<uint32_t> ScanUInt32(std::string_view text, int base) { return ScanInteger<uint32_t>(text, base); }

Scanned<double> ScanDouble(std::string_view text) {
    const auto [digits, negative] = SkipSpaceAndSign(text);
    if (digits.empty() || !(IsDigit(digits[0]) || digits[0] == '.')) return {};

    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::invalid_argument) return {};

    const bool outOfRange = error != std::errc();
    if (outOfRange) value = IsTiny({digits.data(), end}) ? 0 : HUGE_VAL;
    return {negative ? -value : value, static_cast<size_t>(end - text.data()), outOfRange};
}

bool IsSignedInteger(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

std::string FormatFixed(double value, int decimals) {
    char text[std::numeric_limits<double>::max_exponent10 + 64];
    const auto [end, error] = std::to_chars(text, std::end(text), value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace kwb

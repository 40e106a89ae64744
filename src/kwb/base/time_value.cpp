#include "kwb/base/time_value.hpp"

#include <locale.h>

#include <span>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb {
namespace {

constexpr char kHttpDateFormat[] = "%a, %d %b %Y %H:%M:%S GMT";
constexpr size_t kMaxTimeText = 1024;

constexpr std::string_view kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct NumberDirective {
    std::string_view letters;
    int std::tm::*field;
    int lowest;
    int highest;
    int origin;  // the value that the field stores as 0
};

constexpr NumberDirective kNumberDirectives[] = {
    {"de", &std::tm::tm_mday, 1, 31, 0}, {"H", &std::tm::tm_hour, 0, 23, 0}, {"M", &std::tm::tm_min, 0, 59, 0},
    {"S", &std::tm::tm_sec, 0, 60, 0},   {"m", &std::tm::tm_mon, 1, 12, 1},  {"Y", &std::tm::tm_year, 1900, 9999, 1900},
    {"y", &std::tm::tm_year, 0, 99, 0},
};

// Two-digit years up to this one lie after 2000.
constexpr int kLastShortYearOfThisCentury = 68;

// Each reader drops what it has read from the front of `text`, which is never empty.

bool ReadCharacter(std::string_view& text, char expected) {
    if (text.front() != expected) return false;
    text.remove_prefix(1);
    return true;
}

bool ReadName(std::string_view& text, std::span<const std::string_view> names, int& index) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (!StartsWithNoCase(text, names[i])) continue;
        text.remove_prefix(names[i].size());
        index = static_cast<int>(i);
        return true;
    }
    return false;
}

bool ReadNumber(std::string_view& text, const NumberDirective& directive, std::tm& time) {
    if (!IsDigit(text.front())) return false;
    const Scanned<int32_t> number = ScanInt32(text);
    if (number.value < directive.lowest || number.value > directive.highest) return false;
    text.remove_prefix(number.length);
    time.*directive.field = number.value - directive.origin;
    return true;
}

bool ReadDirective(std::string_view& text, char letter, std::tm& time) {
    if (letter == '%') return ReadCharacter(text, '%');
    if (Contains("aA", letter)) return ReadName(text, kDayNames, time.tm_wday);
    if (Contains("bBh", letter)) return ReadName(text, kMonthNames, time.tm_mon);
    if (Contains("nt", letter)) {
        text = TrimLeft(text, IsSpace);
        return true;
    }
    for (const NumberDirective& directive : kNumberDirectives) {
        if (!Contains(directive.letters, letter)) continue;
        if (!ReadNumber(text, directive, time)) return false;
        if (letter == 'y' && time.tm_year <= kLastShortYearOfThisCentury) time.tm_year += 100;
        return true;
    }
    return false;
}

}  // namespace

CTimeValue::CTimeValue() : seconds_(Clock::UnixSeconds()) {}

std::string CTimeValue::Format(const char* pattern) const {
    // The C locale is built in: asking for it neither allocates nor fails.
    static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", nullptr);

    const std::time_t seconds = seconds_;
    std::tm time;
    if (!gmtime_r(&seconds, &time)) return {};
    char text[kMaxTimeText + 1];
    return {text, strftime_l(text, sizeof text, pattern, &time, kCLocale)};
}

std::string FormatHttpDate(int64_t seconds) { return CTimeValue(seconds).Format(kHttpDateFormat); }

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    std::tm time{};
    if (!StrPTime(text, kHttpDateFormat, time)) return std::nullopt;
    return timegm(&time);
}

std::optional<size_t> StrPTime(std::string_view text, std::string_view format, std::tm& time) {
    std::string_view rest = text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (rest.empty()) return std::nullopt;
        const bool matched = format[i] == '%' ? ++i < format.size() && ReadDirective(rest, format[i], time)
                                              : ReadCharacter(rest, format[i]);
        if (!matched) return std::nullopt;
    }
    return text.size() - rest.size();
}

}  // namespace kwb

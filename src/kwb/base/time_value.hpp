#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Calendar time, always in UTC and with English names, whatever the host's time zone and locale.
namespace kwb {

// Seconds since 1970-01-01 00:00:00 UTC.
class CTimeValue {
public:
    CTimeValue();  // now
    explicit CTimeValue(int64_t seconds) : seconds_(seconds) {}

    int64_t Value() const { return seconds_; }

    // Applies a strftime pattern. Empty when the time has no calendar form or the text would pass 1024 characters.
    std::string Format(const char* pattern) const;

private:
    int64_t seconds_;
};

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string FormatHttpDate(int64_t seconds);

// Reads a date of that one form from the start of `text`.
std::optional<int64_t> ParseHttpDate(std::string_view text);

// Reads the start of `text` into the fields of `time` that `format` names and returns the number of characters used.
// Knows %a %A %b %B %h (three letters, any case), %d %e %H %M %S %m %Y %y (any number of digits), %n %t and %%.
// Every other character of the format must match exactly.
std::optional<size_t> StrPTime(std::string_view text, std::string_view format, std::tm& time);

}  // namespace kwb

#include "kwb/text/host_numbers.hpp"

#include <optional>

#include "kwb/base/ascii.hpp"
#include "kwb/text/escaped_token_list.hpp"

namespace kwb {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kNumberMark = "%d";
constexpr char kListNumbers[] = {'0', '1', '2', '3', '4'};
// No host name is longer.
constexpr size_t kMaxWidth = 255;

struct IntegerConversion {
    size_t length;
    size_t width;
    char padding;
};

std::optional<IntegerConversion> ConversionAtStart(std::string_view text) {
    if (!text.starts_with('%')) return std::nullopt;

    size_t letter = 1;
    size_t width = 0;
    for (; letter < text.size() && IsDigit(text[letter]); ++letter) {
        width = width * 10 + static_cast<size_t>(text[letter] - '0');
        if (width > kMaxWidth) return std::nullopt;
    }
    if (letter == text.size() || !Contains("diu", text[letter])) return std::nullopt;
    return IntegerConversion{.length = letter + 1, .width = width, .padding = text[1] == '0' ? '0' : ' '};
}

std::string WithNumber(std::string url, char digit) {
    for (size_t at = url.find(kNumberMark); at != npos; at = url.find(kNumberMark, at)) {
        url.replace(at, kNumberMark.size(), 1, digit);
    }
    return url;
}

}  // namespace

std::string FormatHostNumber(std::string_view pattern, uint32_t number) {
    std::string host;
    bool numbered = false;
    while (!pattern.empty()) {
        if (const auto conversion = numbered ? std::nullopt : ConversionAtStart(pattern)) {
            const std::string digits = std::to_string(number);
            if (digits.size() < conversion->width) host.append(conversion->width - digits.size(), conversion->padding);
            host += digits;
            numbered = true;
            pattern.remove_prefix(conversion->length);
        } else {
            host += pattern.front();
            pattern.remove_prefix(pattern.starts_with("%%") ? 2 : 1);
        }
    }
    return host;
}

std::vector<std::string> SplitTrimmedList(std::string_view list, std::string_view suffix) {
    std::vector<std::string> urls;
    for (const std::string& field : SplitEscapedList(list)) {
        if (!Contains(field, kNumberMark)) {
            urls.push_back(std::string(field).append(suffix));
        } else {
            for (const char digit : kListNumbers) urls.push_back(WithNumber(field, digit).append(suffix));
        }
    }
    return urls;
}

}  // namespace kwb

#include "message/parse/ip_finder.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/net/ip_address.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMaxGroupDigits = 3;

// Anywhere in the text, so 203.0.110.5 is private too. The Center's reputation data rests on this.
constexpr std::string_view kPrivateMarks[] = {"10.", "172.16.", "192.168.", "127.0.0.1"};

bool IsPrivateIP(std::string_view address) {
    return std::ranges::any_of(kPrivateMarks, [&](std::string_view mark) { return kwb::Contains(address, mark); });
}

size_t CountGroupDigits(std::string_view text) {
    size_t count = 0;
    while (count < std::min(text.size(), kMaxGroupDigits) && kwb::IsDigit(text[count])) ++count;
    return count;
}

// The length of the three ".ddd" that `text` begins with, or 0.
size_t MatchLaterGroups(std::string_view text) {
    size_t length = 0;
    for (int group = 0; group < 3; ++group) {
        if (!text.substr(length).starts_with('.')) return 0;
        const size_t digits = CountGroupDigits(text.substr(length + 1));
        if (digits == 0) return 0;
        length += 1 + digits;
    }
    return length;
}

// Both give the next candidate and leave in `text` what follows it.
std::optional<std::string_view> TakeDotted(std::string_view& text) {
    for (size_t dot = text.find('.'); dot != text.npos; dot = text.find('.', dot + 1)) {
        size_t start = dot;
        while (start > 0 && dot - start < kMaxGroupDigits && kwb::IsDigit(text[start - 1])) --start;
        const size_t later = start < dot ? MatchLaterGroups(text.substr(dot)) : 0;
        if (later == 0) continue;
        const std::string_view quad = text.substr(start, dot + later - start);
        text.remove_prefix(dot + later);
        return quad;
    }
    return std::nullopt;
}

std::optional<std::string_view> TakeBracketed(std::string_view& text) {
    constexpr auto isNoOpener = [](char c) { return c != '[' && c != '('; };
    constexpr auto isAddressByte = [](char c) { return kwb::IsHexDigit(c) || c == '.' || c == ':'; };
    while (!(text = kwb::TrimLeft(text, isNoOpener)).empty()) {
        const std::string_view inside = kwb::TrimLeft(text.substr(1), kwb::IsSpace);
        const std::string_view after = kwb::TrimLeft(inside, isAddressByte);
        text = kwb::TrimLeft(after, kwb::IsSpace);
        if (text.starts_with(']') || text.starts_with(')')) return inside.substr(0, inside.size() - after.size());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FindIP(std::string_view text) {
    for (const auto takeCandidate : {TakeDotted, TakeBracketed}) {
        std::string_view rest = text;
        while (const auto candidate = takeCandidate(rest)) {
            auto address = kwb::NormalizeIPAddress(*candidate);
            if (address && !IsPrivateIP(*address)) return address;
        }
    }
    return std::nullopt;
}

}  // namespace VORNSDK

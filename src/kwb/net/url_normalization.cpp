#include "kwb/net/url_normalization.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "kwb/base/ascii.hpp"

namespace kwb {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr int kUnescapePasses = 3;
// What follows a script's name is input to it, and names no other resource.
constexpr std::string_view kFinalExtensions[] = {".php", ".html"};

// The printable character that two hexadecimal digits stand for, or 0.
char PrintableValue(std::string_view digits) {
    if (digits.size() != 2 || !IsHexDigit(digits[0]) || !IsHexDigit(digits[1])) return 0;
    const int value = HexValue(digits[0]) * 16 + HexValue(digits[1]);
    return IsUrlPrintable(value) ? static_cast<char>(value) : '\0';
}

// In place, since the text never grows. Tells whether anything was resolved.
bool UnescapeOnce(std::string& url) {
    size_t out = url.find('%');
    if (out == npos) return false;

    for (std::string_view rest = std::string_view(url).substr(out); !rest.empty();) {
        const std::string_view piece = rest.substr(0, rest.front() == '%' ? 3 : 1);
        rest.remove_prefix(piece.size());
        if (piece.size() == 1) {
            url[out++] = piece.front();
        } else if (const char value = PrintableValue(piece.substr(1))) {
            url[out++] = value;
        } else {
            for (const char c : piece) url[out++] = ToUpper(c);
        }
    }
    const bool resolved = out < url.size();
    url.resize(out);
    return resolved;
}

// Without a leading zero: a tab is "%9".
void AppendEscape(std::string& url, char c) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    url += '%';
    if (byte >= 16) url += kDigits[byte >> 4];
    url += kDigits[byte & 15];
}

void AppendSegmentText(std::string& url, std::string_view segment) {
    while (true) {
        const auto plain = static_cast<size_t>(std::ranges::find_if_not(segment, IsUrlPrintable) - segment.begin());
        url.append(segment.data(), plain);
        if (plain == segment.size()) return;
        if (segment[plain] == ' ') {
            url += '+';
        } else {
            AppendEscape(url, segment[plain]);
        }
        segment.remove_prefix(plain + 1);
    }
}

void DropLastSegment(std::string& url, size_t pathStart) {
    const size_t slash = std::string_view(url).substr(pathStart).rfind('/');
    url.resize(pathStart + (slash == npos ? 0 : slash));
}

// An empty parameter counts, unless it is the last.
std::string SortQueryParameters(std::string_view query) {
    std::vector<std::string_view> parameters;
    parameters.reserve(static_cast<size_t>(std::ranges::count(query, '&')) + 1);
    for (std::string_view rest = query; !rest.empty();) {
        parameters.push_back(rest.substr(0, rest.find('&')));
        rest.remove_prefix(std::min(parameters.back().size() + 1, rest.size()));
    }
    std::ranges::sort(parameters);
    parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());

    std::string sorted;
    sorted.reserve(query.size() + 1);
    for (const std::string_view parameter : parameters) sorted.append(parameter) += '&';
    sorted.pop_back();
    return sorted;
}

}  // namespace

void UnescapeUrl(std::string& url) {
    for (int pass = 0; pass < kUnescapePasses; ++pass) {
        if (!UnescapeOnce(url)) return;
    }
}

void AppendNormalizedPath(std::string& url, std::string_view rawPath) {
    const size_t start = url.size();
    while (!rawPath.empty()) {
        const char separator = rawPath.front();
        const std::string_view segment(rawPath.begin() + 1,
                                       std::find_if(rawPath.begin() + 1, rawPath.end(), IsUrlSlash));
        rawPath.remove_prefix(1 + segment.size());

        if (segment == "..") {
            DropLastSegment(url, start);
        } else if (!segment.empty() && segment != ".") {
            // Before a name that begins with a dot, a backslash stays one.
            url += segment.front() == '.' ? separator : '/';
            AppendSegmentText(url, segment);
        }
    }
    for (const std::string_view extension : kFinalExtensions) {
        if (const size_t at = url.find(extension, start); at != npos) url.resize(at + extension.size());
    }
}

void AppendNormalizedQuery(std::string& url, std::string_view rawQuery) {
    const size_t start = url.size();
    for (const char c : rawQuery) {
        if (IsUrlPrintable(c) || c == ' ') {
            url += c == ';' ? '&' : c;
        } else {
            AppendEscape(url, c);
        }
    }
    // The order is that of the parameters as they were written, so "B=2" comes before "a=1".
    if (const std::string_view query = std::string_view(url).substr(start); Contains(query, '&')) {
        url.replace(start, npos, SortQueryParameters(query));
    }
    for (char& c : std::span(url).subspan(start)) c = ToLower(c);
}

}  // namespace kwb

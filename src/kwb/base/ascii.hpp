#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Character classes, case and trimming, for ASCII alone: the host's locale changes nothing.
namespace kwb {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAlpha(char c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsControl(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }

constexpr char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// 0 to 15, or -1 for anything that is no hexadecimal digit.
constexpr int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    const char lower = ToLower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

constexpr bool IsHexDigit(char c) { return HexValue(c) >= 0; }

void MakeLower(std::string& text);
void MakeUpper(std::string& text);
[[nodiscard]] std::string ToLower(std::string_view text);
[[nodiscard]] std::string ToUpper(std::string_view text);

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToLower(x) == ToLower(y); });
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Like string_view::find.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0);

constexpr bool Contains(std::string_view text, std::string_view needle) { return text.find(needle) != text.npos; }
constexpr bool Contains(std::string_view text, char c) { return text.find(c) != text.npos; }

// Orders texts as their lower-case forms, byte by byte.
struct LessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// These drop blanks and tabs, unless told what else.
[[nodiscard]] constexpr std::string_view TrimLeft(std::string_view text, bool (*drops)(char) = IsBlank) {
    while (!text.empty() && drops(text.front())) text.remove_prefix(1);
    return text;
}

[[nodiscard]] constexpr std::string_view TrimRight(std::string_view text, bool (*drops)(char) = IsBlank) {
    while (!text.empty() && drops(text.back())) text.remove_suffix(1);
    return text;
}

[[nodiscard]] constexpr std::string_view Trim(std::string_view text, bool (*drops)(char) = IsBlank) {
    return TrimRight(TrimLeft(text, drops), drops);
}

// What a C function would see of the bytes.
[[nodiscard]] constexpr std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// A C string that may be null, which counts as empty.
constexpr std::string_view OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace kwb

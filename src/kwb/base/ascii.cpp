/*
 * Changes case, searches and orders text by ASCII rules, folding letters through the
 * single-character ToLower wherever two texts are compared.
 */
#include "kwb/base/ascii.hpp"

namespace kwb {

void MakeLower(std::string& text) {
    for (char& c : text) c = ToLower(c);
}

void MakeUpper(std::string& text) {
    for (char& c : text) c = ToUpper(c);
}

std::string ToLower(std::string_view text) {
    std::string lower(text);
    MakeLower(lower);
    return lower;
}

std::string ToUpper(std::string_view text) {
    std::string upper(text);
    MakeUpper(upper);
    return upper;
}

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
    // The first test keeps the subtraction from wrapping when `from` lies past the end. An empty
    // needle is found at `from` itself.
    for (size_t at = from; at <= text.size() && text.size() - at >= needle.size(); ++at) {
        if (EqualsNoCase({text.data() + at, needle.size()}, needle)) return at;
    }
    return text.npos;
}

bool LessNoCase::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, bytes from 0x80 up sort after ASCII whether or not char is signed.
        return static_cast<unsigned char>(ToLower(x)) < static_cast<unsigned char>(ToLower(y));
    });
}

}  // namespace kwb

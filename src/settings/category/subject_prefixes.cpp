#include "settings/category/subject_prefixes.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

namespace {

bool BeginsWith(std::u16string_view subject, std::string_view prefix) {
    return subject.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), subject.begin(), [](char byte, char16_t unit) {
               return unit <= 0xFF && kwb::ToLower(byte) == kwb::ToLower(static_cast<char>(unit));
           });
}

// The ticket file lists the prefixes by their beginnings, cut to the length of the shortest.
void SortByBeginning(std::vector<std::string>& prefixes) {
    if (prefixes.empty()) return;
    const size_t shortest = std::ranges::min_element(prefixes, {}, &std::string::size)->size();
    const size_t keyLength = std::max<size_t>(shortest, 1);
    std::stable_sort(prefixes.begin(), prefixes.end(), [keyLength](std::string_view a, std::string_view b) {
        return kwb::LessNoCase()(a.substr(0, keyLength), b.substr(0, keyLength));
    });
}

}  // namespace

void CSubjectPrefixes::Read(QVStream& stream) {
    prefixes_ = ReadList16(stream, [](QVStream& in) { return ReadEncodedString(in).text; });
    SortByBeginning(prefixes_);
}

void CSubjectPrefixes::Write(QVStream& stream) const { WriteList16(stream, prefixes_, WriteOpenString); }

size_t CSubjectPrefixes::Match(std::u16string_view subject) const {
    size_t longest = 0;
    for (const std::string& prefix : prefixes_) {
        if (prefix.size() > longest && BeginsWith(subject, prefix)) longest = prefix.size();
    }
    return longest;
}

}  // namespace VORNSDK

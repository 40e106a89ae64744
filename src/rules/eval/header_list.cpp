/*
 * Looks for listed texts in the headers that name a sender: SetNames replaces the headers to read,
 * AddEntry collects the texts, and Compile belongs after the last entry and before the first
 * Matches.
 */
#include "rules/eval/header_list.hpp"

#include <algorithm>

#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {

void CHeaderList::SetNames(std::string_view names) {
    if (!names.empty()) names_ = kwb::SplitEscapedList(names);
}

// An empty pattern would switch the whole list off.
void CHeaderList::AddEntry(std::string_view entry) {
    if (!entry.empty()) entries_.AddPattern(entry);
}

bool CHeaderList::Matches(const kwb::CHeaderBlock& headers) const {
    if (entries_.PatternText().empty()) return false;
    return std::ranges::any_of(names_, [&](const std::string& name) {
        const auto value = headers.GetValue(name);
        return value && entries_.Contains(*value);
    });
}

}  // namespace VORNSDK

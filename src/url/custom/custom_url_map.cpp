/*
 * Finds, prunes and prints the entries of a map that holds both URL categories and domain
 * expressions under one key.
 */
#include "url/custom/custom_url_map.hpp"

#include <utility>

#include "url/model/record_text.hpp"

namespace VORNSDK {
namespace {

// By UrlPart.
constexpr const char* kPartKeys[] = {"DOMAIN_RULES_ENTRY_KEY", "QUERY_RULES_ENTRY_KEY", "HOST_RULES_ENTRY_KEY",
                                     "PATH_RULES_ENTRY_KEY", "FULL_URL_RULES_ENTRY_KEY"};

}  // namespace

const CustomUrlMap::Entry* CustomUrlMap::Find(std::string_view key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

CustomUrlMap::Entry* CustomUrlMap::Find(std::string_view key) {
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is valid because this object is not const.
    return const_cast<Entry*>(std::as_const(*this).Find(key));
}

void CustomUrlMap::RemoveIfEmpty(std::string_view key) {
    const auto found = entries_.find(key);
    // Both halves must be empty. A domain that has lost its last category but still has an
    // expression keeps its entry.
    if (found != entries_.end() && found->second.categories.empty() && found->second.expressions.IsEmpty())
        entries_.erase(found);
}

std::string CustomUrlMap::Dump() const {
    std::string text;
    for (size_t part = 0; part < kPartCount; ++part) {
        // The heading is written even for a part without expressions, so a dump always starts with
        // the five parts in the order of UrlPart.
        text.append(kPartKeys[part]).append("\t\n");
        parts_[part].Dump(text);
    }
    for (const auto& [key, entry] : entries_) {
        text += key + '\t' + FormatCategoryIds(entry.categories) + '\n';
        entry.expressions.Dump(text);
    }
    return text;
}

}  // namespace VORNSDK

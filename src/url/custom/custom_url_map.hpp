#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/ref_count.hpp"
#include "kwb/base/string_map.hpp"
#include "url/custom/expression_list.hpp"
#include "url/custom/list_line.hpp"

namespace VORNSDK {

// All that the lists say. One thread builds it, from nothing or from a copy; once installed it is only read.
class CustomUrlMap final : public kwb::CRefCountNumber {
public:
    // URLs and the domains of domain expressions share one key space, so an entry may have both halves.
    struct Entry {
        Categories categories;
        ExpressionList expressions;
    };

    explicit CustomUrlMap(uint32_t maxEntries) : maxEntries_(maxEntries) {}

    // As the statistics and the traces count: each URL part's expressions are one entry more.
    size_t Count() const { return entries_.size() + kPartCount; }
    size_t Capacity() const { return maxEntries_ + kPartCount; }
    bool IsFull() const { return Count() >= Capacity(); }

    // Null when there is none.
    const Entry* Find(std::string_view key) const;
    Entry* Find(std::string_view key);
    // Heeds no capacity.
    Entry& FindOrAdd(std::string_view key) { return entries_[std::string(key)]; }
    void RemoveIfEmpty(std::string_view key);

    const ExpressionList& ExpressionsOf(UrlPart part) const { return parts_[static_cast<size_t>(part)]; }
    ExpressionList& ExpressionsOf(UrlPart part) { return parts_[static_cast<size_t>(part)]; }

    // For each entry a line "key<TAB>5,7,", followed by its expressions.
    std::string Dump() const;

private:
    static constexpr size_t kPartCount = 5;

    size_t maxEntries_;
    kwb::CStaticHashMap<Entry> entries_;
    std::array<ExpressionList, kPartCount> parts_;
};

}  // namespace VORNSDK

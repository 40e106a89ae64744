/*
 * Marks the unescaped commas of a text once, in CommaMap, so that RecordFields can cut out a field
 * by its number without scanning. Rank turns the offset of a record into the number of its first
 * comma, and Select turns comma numbers back into offsets. Text and the free functions all build
 * on Raw, whose views point into the caller's text, which must therefore outlive them.
 */
#include "rules/common/record_fields.hpp"

#include <algorithm>
#include <bit>

#include "kwb/base/ascii.hpp"
#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kWordBits = 64;

}  // namespace

// The extra word of bits keeps Rank valid for the offset just past the last byte, even when the
// length is a multiple of 64.
CommaMap::CommaMap(std::string_view text) : bits_(text.size() / kWordBits + 1), before_(bits_.size() + 1) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\') {
            // Skips the escaped byte, so that neither an escaped comma nor the second of two
            // backslashes counts.
            ++at;
        } else if (text[at] == ',') {
            bits_[at / kWordBits] |= uint64_t{1} << (at % kWordBits);
        }
    }
    for (size_t word = 0; word < bits_.size(); ++word) {
        before_[word + 1] = before_[word] + static_cast<size_t>(std::popcount(bits_[word]));
    }
    count_ = before_.back();
}

size_t CommaMap::Rank(size_t offset) const {
    const size_t word = offset / kWordBits;
    const uint64_t below = (uint64_t{1} << (offset % kWordBits)) - 1;
    return count_ - before_[word] - static_cast<size_t>(std::popcount(bits_[word] & below));
}

size_t CommaMap::Select(size_t rank) const {
    // The last word with no more than `rank` commas before it holds the comma: with running counts
    // 0, 2, 2, 5, rank 2 gives word 2, past the empty word 1.
    const size_t word =
        static_cast<size_t>(std::upper_bound(before_.begin(), before_.end(), rank) - before_.begin()) - 1;
    uint64_t bits = bits_[word];
    for (size_t skip = rank - before_[word]; skip > 0; --skip) bits &= bits - 1;
    return word * kWordBits + static_cast<size_t>(std::countr_zero(bits));
}

// The map is built first because own_ is declared before commas_, which refers to it.
RecordFields::RecordFields(std::string_view record)
    : own_(std::make_unique<CommaMap>(record)), text_(record), commas_(*own_), offset_(0) {
    firstComma_ = 0;
    count_ = record.empty() ? 0 : commas_.Count() + 1;
}

RecordFields::RecordFields(std::string_view text, const CommaMap& commas, size_t offset)
    : text_(text), commas_(commas), offset_(offset) {
    const size_t behind = commas_.Rank(offset);
    firstComma_ = commas_.Count() - behind;
    count_ = offset == text.size() ? 0 : behind + 1;
}

std::string_view RecordFields::Raw(size_t index) const {
    if (index >= count_) return {};
    // In "a,b,c", field 1 begins at Select(0) + 1 = 2 and ends before Select(1) = 3.
    const size_t begin = index == 0 ? offset_ : commas_.Select(firstComma_ + index - 1) + 1;
    const size_t end = index + 1 == count_ ? text_.size() : commas_.Select(firstComma_ + index);
    return text_.substr(begin, end - begin);
}

std::string RecordFields::Text(size_t index) const {
    const std::string_view raw = Raw(index);
    return std::string(kwb::Trim(kwb::Contains(raw, '\\') ? kwb::UnescapeToken(raw) : raw));
}

size_t BytesOfFields(const RecordFields& record, size_t first, size_t end) {
    end = std::min(end, record.Count());
    if (first >= end) return 0;
    return static_cast<size_t>(record.Raw(end - 1).end() - record.Raw(first).begin());
}

std::vector<std::string> FirstFields(const RecordFields& record, size_t count) {
    std::vector<std::string> fields;
    for (size_t index = 0; index < std::min(count, record.Count()); ++index) fields.push_back(record.Text(index));
    return fields;
}

}  // namespace VORNSDK

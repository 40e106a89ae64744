#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VORNSDK {

// Where the field separators of a comma list stand: the commas that no backslash escapes, one bit for each byte, with
// running counts, so that the n-th comma behind any offset is found without reading the bytes in between.
class CommaMap {
public:
    explicit CommaMap(std::string_view text);

    // The commas at or behind `offset`.
    size_t Rank(size_t offset) const;
    size_t Count() const { return count_; }
    // The offset of comma number `rank`, which must exist.
    size_t Select(size_t rank) const;

private:
    std::vector<uint64_t> bits_;
    std::vector<size_t> before_;  // the commas in the words before each word
    size_t count_ = 0;
};

// The fields of one record of a rule set. Only the fields that are asked for are read, so that a record which runs on
// into all the records after it, as one ending in ';' does, costs no more than one that does not.
class RecordFields {
public:
    // A record of its own.
    explicit RecordFields(std::string_view record);
    // The record that stands in `text` from `offset` on; `commas` is the map of `text`, and must outlive this.
    RecordFields(std::string_view text, const CommaMap& commas, size_t offset);

    std::string_view Record() const { return text_.substr(offset_); }
    // Fields are separated by commas, so an empty record has none.
    size_t Count() const { return count_; }
    // The field as it stands, escapes and blanks included.
    std::string_view Raw(size_t index) const;
    // Unescaped, then trimmed of blanks and tabs.
    std::string Text(size_t index) const;

private:
    std::unique_ptr<CommaMap> own_;  // for a record of its own
    std::string_view text_;
    const CommaMap& commas_;
    size_t offset_;
    size_t firstComma_;  // the rank of the record's first comma
    size_t count_;
};

// The bytes that the fields from `first` to before `end` span, the commas between them included; fields past the
// record's last count for nothing.
size_t BytesOfFields(const RecordFields& record, size_t first, size_t end);

// The texts of the first `count` fields, or of all when there are fewer.
std::vector<std::string> FirstFields(const RecordFields& record, size_t count);

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/record_fields.hpp"

namespace VORNSDK {

// Hands over, in file order, the value of every "x-prf-class" header of a rule data text, unfolded as a header value
// is: continuation lines joined with one blank, CRs dropped, and a line whose last non-blank character is ';' continued
// by the next one. Such a record runs on into the records that follow it, so its value ends with theirs; the run is
// unfolded and its commas mapped once, and each record gets its own end of it, valid during the call.
class RecordText {
public:
    // The bytes of a record's fields that a rule set reads, and so copies, parses or compiles.
    using FieldBytes = size_t (*)(const RecordFields&);

    // Every record of a run reads on to the fields that close the run, so the fields that a set reads could come to the
    // square of its text. Past this many bytes for each byte of the text the set is refused; a set without such runs
    // reads at most its own size.
    static constexpr uint64_t kMaxFieldBytesPerTextByte = 4;

    explicit RecordText(std::string_view text) : text_(text) {}

    void ForEachRecord(const std::function<void(const RecordFields&)>& onRecord);

    // Hands over every record as ForEachRecord does, unless the bytes that `fieldBytes` gives for them come to more
    // than kMaxFieldBytesPerTextByte times the text: then none, and false. The records are measured first, and the
    // measuring stops at the record that passes the budget.
    bool ForEachRecordWithin(FieldBytes fieldBytes, const std::function<void(const RecordFields&)>& onRecord);

    // The bytes unfolded so far, a measure of the cost of a text.
    uint64_t BytesUnfolded() const { return bytesUnfolded_; }
    // What the measuring of ForEachRecordWithin came to, up to the record that passed the budget.
    uint64_t FieldBytesRead() const { return fieldBytesRead_; }

private:
    struct LineStart {
        const char* raw;    // where the line stands in the text
        size_t unfoldedAt;  // where its content begins in the run
    };

    // Stops at the first record for which `onRecord` is false, and returns false then.
    bool ForEachUntil(const std::function<bool(const RecordFields&)>& onRecord);
    // Where the record's value begins in the run.
    size_t ValueOf(std::string_view header);
    void UnfoldRun(std::string_view value);

    std::string_view text_;
    std::string run_;
    std::optional<CommaMap> commas_;  // of the run
    std::vector<LineStart> lines_;    // of the run, in text order
    size_t nextLine_ = 0;
    uint64_t bytesUnfolded_ = 0;
    uint64_t fieldBytesRead_ = 0;
};

}  // namespace VORNSDK

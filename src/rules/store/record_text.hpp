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
    explicit RecordText(std::string_view text) : text_(text) {}

    void ForEachRecord(const std::function<void(const RecordFields&)>& onRecord);

    // The bytes unfolded so far, a measure of the cost of a text.
    uint64_t BytesUnfolded() const { return bytesUnfolded_; }

private:
    struct LineStart {
        const char* raw;    // where the line stands in the text
        size_t unfoldedAt;  // where its content begins in the run
    };

    // Where the record's value begins in the run.
    size_t ValueOf(std::string_view header);
    void UnfoldRun(std::string_view value);

    std::string_view text_;
    std::string run_;
    std::optional<CommaMap> commas_;  // of the run
    std::vector<LineStart> lines_;    // of the run, in text order
    size_t nextLine_ = 0;
    uint64_t bytesUnfolded_ = 0;
};

}  // namespace VORNSDK

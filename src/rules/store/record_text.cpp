#include "rules/store/record_text.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/text/header_iterator.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

constexpr std::string_view kRecordHeader = "x-prf-class";

// Up to and including the LF; all of the text when it has none.
size_t LineLength(std::string_view text) {
    const size_t lineFeed = text.find('\n');
    return lineFeed == text.npos ? text.size() : lineFeed + 1;
}

}  // namespace

void RecordText::ForEachRecord(const std::function<void(const RecordFields&)>& onRecord) {
    ForEachUntil([&](const RecordFields& record) {
        onRecord(record);
        return true;
    });
}

bool RecordText::ForEachRecordWithin(FieldBytes fieldBytes, const std::function<void(const RecordFields&)>& onRecord) {
    const uint64_t budget = kMaxFieldBytesPerTextByte * text_.size();
    fieldBytesRead_ = 0;
    const bool within = ForEachUntil([&](const RecordFields& record) {
        fieldBytesRead_ += fieldBytes(record);
        return fieldBytesRead_ <= budget;
    });
    if (within) ForEachRecord(onRecord);
    return within;
}

bool RecordText::ForEachUntil(const std::function<bool(const RecordFields&)>& onRecord) {
    run_.clear();
    lines_.clear();
    nextLine_ = 0;
    for (kwb::CHeaderIterator header(text_); !header.AtEnd(); ++header) {
        kwb::CancellationPoint();
        if (!header.HasName(kRecordHeader)) continue;
        const size_t offset = ValueOf(header.Raw());
        if (!onRecord(RecordFields(run_, *commas_, offset))) return false;
    }
    return true;
}

size_t RecordText::ValueOf(std::string_view header) {
    const std::string_view rest = text_.substr(static_cast<size_t>(header.data() - text_.data()));
    const std::string_view value = kwb::TrimLeft(rest.substr(rest.find(':') + 1));
    while (nextLine_ < lines_.size() && lines_[nextLine_].raw < header.data()) ++nextLine_;
    if (nextLine_ == lines_.size() || lines_[nextLine_].raw != header.data()) {
        UnfoldRun(value);
        return 0;
    }
    // The name, the colon and the blanks around it hold no CR, so they stand in the run as they stand in the text. The
    // blank or colon before the value escapes nothing, so the run's commas are the record's.
    return lines_[nextLine_].unfoldedAt + static_cast<size_t>(value.data() - rest.data());
}

void RecordText::UnfoldRun(std::string_view value) {
    run_.clear();
    lines_.clear();
    nextLine_ = 0;
    bool afterSemicolon = false;
    for (std::string_view rest = value;; run_ += ' ') {
        rest = kwb::TrimLeft(rest);
        lines_.push_back({rest.data(), run_.size()});
        const std::string_view line = rest.substr(0, LineLength(rest));
        kwb::AppendValueLine(run_, line);
        rest.remove_prefix(line.size());

        if (const size_t last = line.find_last_not_of(" \t\r\n"); last != line.npos) afterSemicolon = line[last] == ';';
        if (kwb::EndsHeaderBlock(rest) || !(kwb::IsBlank(rest.front()) || afterSemicolon)) break;
    }
    bytesUnfolded_ += run_.size();
    commas_.emplace(run_);
}

}  // namespace VORNSDK

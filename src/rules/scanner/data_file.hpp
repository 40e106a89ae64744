#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "center/reply_limits.hpp"
#include "rules/scanner/tables.hpp"

// The data file of one scanner instance: a header block, then the nine tables in the order of `Tables`, each a count
// and its elements. Counts and elements are 32-bit little-endian, except that keys are bytes. The header block and the
// keys are each followed by 1 to 4 bytes of 0xFF, up to the next multiple of 4.
namespace VORNSDK::rules::ragel {

// Begins the error text for a data file that does not load; its path follows.
inline constexpr char kLoadingFailed[] = "loading of ragel rule file failed: ";

// The most that a data file can hold: tables that expand to kMaxRuleDataSize at most, behind the fields of the answer
// that brought them, which with the tables' counts and padding are short beside the mebibyte that kMaxReplySize adds.
// A larger file, such as one grown sparse, is refused before it is read.
inline constexpr uint64_t kMaxDataFileSize = kMaxReplySize;

struct RuleHeaders {
    std::string ruleDataId;
    std::string scanMode;
    std::string ruleActions;
    std::string maxScan;  // empty when the Center sends none
};

// Reads the header text of the Center's reply. Throws std::runtime_error when a required field is missing.
RuleHeaders ReadRuleHeaders(std::string_view headerText);

// Creates or replaces the data file for a reply, and only with one that loads. `body` is gzip data, or the same
// uncompressed: per table a count, an element width and the elements, all big-endian. Every failure is a
// std::exception.
void WriteRuleDataFile(const std::string& path, const RuleHeaders& headers, std::string_view body);

// `file` is the content of a data file. Nothing unless the tables fill it exactly and are consistent. The tables view
// `file` where it lies, so they are valid as long as it is, and nothing of it is copied.
std::optional<Tables> ViewTables(std::string_view file);

// The same, with tables that keep `owner`, which holds `file`.
std::optional<Tables> ReadTables(std::string_view file, std::shared_ptr<const void> owner);

}  // namespace VORNSDK::rules::ragel

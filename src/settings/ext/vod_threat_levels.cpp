#include "settings/ext/vod_threat_levels.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_block.hpp"
#include "settings/common/spam_class_set.hpp"

namespace VORNSDK {

namespace {

enum RowIndex : size_t { kGoodRow, kBulkRow, kConfirmedRow };

constexpr const char* kRowNames[] = {"GOOD", "BULK", "CONF"};
constexpr int32_t kCertainKind = 3;
constexpr int32_t kCertainLevel = 4;

RowIndex RowOf(int32_t spamClass) {
    if (spamClass == kBulkClassNumber) return kBulkRow;
    return spamClass == kConfirmedClassNumber ? kConfirmedRow : kGoodRow;
}

}  // namespace

void CVodThreatLevels::Parse(const kwb::CHeaderBlock& headers) {
    const auto valueOf = [&](const char* stem, const std::string& ending) {
        return headers.GetValue(stem + ending).value_or("");
    };

    for (size_t index = 0; index < rows_.size(); ++index) {
        Row& row = rows_[index];
        const std::string digits = valueOf("X-ROW-", kRowNames[index]);
        for (size_t cell = 0; cell < kCellsPerRow && cell < digits.size(); ++cell) {
            row.levels[cell] = static_cast<uint8_t>(digits[cell]) - '0';
        }
        size_t cell = 0;
        for (const auto& size : kwb::CEscapedTokenList(valueOf("X-MSIZE-", kRowNames[index]))) {
            if (cell < kCellsPerRow) row.maxSizes[cell++] = size.GetUInt();
        }
    }

    for (size_t group = 1; group <= kGroups; ++group) {
        for (const std::string& extension : kwb::SplitEscapedList(valueOf("X-EXT-SET-G", std::to_string(group)))) {
            groups_[kwb::ToLower(extension)] = static_cast<int32_t>(group);
        }
    }
}

int32_t CVodThreatLevels::GetThreatLevel(const ThreatQuery& query) const {
    const auto group = static_cast<size_t>(query.group);
    if (group < 1 || group > kGroups) return 0;
    if (query.detectionKind == kCertainKind) return kCertainLevel;

    const auto kind =
        static_cast<size_t>(query.detectionKind == 1 || query.detectionKind == 2 ? query.detectionKind : 0);
    const size_t cell = kind * kGroups + group - 1;
    const Row& row = rows_[RowOf(query.spamClass)];
    return query.size > row.maxSizes[cell] ? 0 : row.levels[cell];
}

int32_t CVodThreatLevels::GetExtensionGroup(std::string_view extension) const {
    const auto found = groups_.find(kwb::ToLower(extension));
    return found == groups_.end() ? 0 : found->second;
}

}  // namespace VORNSDK

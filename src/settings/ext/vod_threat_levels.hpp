#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kwb {
class CHeaderBlock;
}

namespace VORNSDK {

struct ThreatQuery {
    uint32_t size = 0;
    int32_t group = 0;          // Of the attachment's extension, 1 to 4.
    int32_t spamClass = 0;      // 3 bulk, 4 confirmed; any other counts as good mail.
    int32_t detectionKind = 0;  // 0 to 3.
};

// The Center's tables that grade a virus-outbreak detection.
class CVodThreatLevels {
public:
    void Parse(const kwb::CHeaderBlock& headers);

    // 0 for an unknown group and above the size limit of the table's cell; 4 for detection kind 3.
    int32_t GetThreatLevel(const ThreatQuery& query) const;
    // 1 to 4, or 0 for an extension in no group. Case is ignored.
    int32_t GetExtensionGroup(std::string_view extension) const;

private:
    static constexpr size_t kGroups = 4;
    static constexpr size_t kCellsPerRow = 3 * kGroups;

    struct Row {
        std::array<int32_t, kCellsPerRow> levels{};
        std::array<uint32_t, kCellsPerRow> maxSizes{};
    };

    std::array<Row, 3> rows_;                             // Good, bulk, confirmed.
    std::map<std::string, int32_t, std::less<>> groups_;  // By lower-case extension.
};

}  // namespace VORNSDK

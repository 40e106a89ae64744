#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.hpp"
#include "url/custom/list_editor.hpp"

// The administrator's lists, which an index names by their locations.
namespace VORNSDK {

struct LocalListsResult {
    std::string error{};     // The last fault that was met; empty when there was none.
    bool allOpened = true;   // Loading ends at a file that cannot be opened or is refused; a bad line is skipped.
    int64_t newestTime = 0;  // Of the index and the lists.
};

LocalListsResult LoadLocalCache(ListEditor& editor, std::string_view indexLocation, const CSettings& settings);

// Whether the index, or a list that can be opened, was modified after `time`, which is then raised to the newest
// modification. A list that cannot be opened changes nothing, so that it alone does not rebuild the map every cycle.
bool IsLocalCCChanged(int64_t& time, std::string_view indexLocation, const CSettings& settings);

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/host_notices.hpp"
#include "settings/settings.hpp"
#include "url/custom/list_editor.hpp"

// The administrator's lists, which an index names by their locations.
namespace VORNSDK {

struct LocalListsResult {
    std::string error{};     // The last fault that was met; empty when there was none.
    bool allOpened = true;   // Loading ends at a file that cannot be opened; a bad line is skipped.
    int64_t newestTime = 0;  // Of the index and the lists.
};

// A list whose expressions pass their bound is kept up to the line that passed it, and is told of in `refusals`, when
// given.
LocalListsResult LoadLocalCache(ListEditor& editor, std::string_view indexLocation, const CSettings& settings,
                                kwb::HostNotices* refusals = nullptr);

// Whether the index, or a list that can be opened, was modified after `time`, which is then raised to the newest
// modification. A list that cannot be opened changes nothing, so that it alone does not rebuild the map every cycle.
bool IsLocalCCChanged(int64_t& time, std::string_view indexLocation, const CSettings& settings);

}  // namespace VORNSDK

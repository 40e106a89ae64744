#pragma once

#include <string>
#include <string_view>

#include "kwb/http/file_access.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

struct OpenedLocation {
    kwb::CRefCount<kwb::IFileAccess> file{};  // Empty when it could not be opened.
    std::string error{};                      // Set only when the location itself is at fault.
};

// Opens one of the administrator's files: "/path", "file:///path" or "http://...".
OpenedLocation OpenLocation(std::string_view location, const CSettings& settings);

}  // namespace VORNSDK

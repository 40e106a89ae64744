#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.hpp"
#include "vornsdk/ptr.hpp"

namespace VORNSDK {

// What a login yields. It is good for every centre, and so outlives the session that got it.
struct AuthenticationDetails {
    std::string ticket{};
    int64_t ticketExpiry = 0;  // Seconds since 1970.
    CPtr<CSettings> settings{};
};

}  // namespace VORNSDK

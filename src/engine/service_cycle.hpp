#pragma once

#include "center/session.hpp"

namespace VORNSDK {

// What the steps of one service-manager cycle work with.
struct ServiceCycle {
    const CPtr<CSession>& session;
    const CSettings& settings;  // the session's
    bool wasActive;             // something has been classified since the last full cycle
};

}  // namespace VORNSDK

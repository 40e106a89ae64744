#pragma once

#include "kwb/base/ref_count.hpp"

namespace kwb {
class KWBSemaphore;
}

namespace kwb::http {
class CCURLWrapperContainer;
}

namespace VORNSDK {

class CStatsCollector;

// What all sessions of an engine share. It outlives their requests.
class ISessionOwner {
public:
    // Asks for another centre to be found.
    virtual void WakeThread() = 0;

    // Empty without `UseLibcurl`, and after shut-down.
    virtual kwb::CRefCount<kwb::http::CCURLWrapperContainer> GetCURLWrapperContainer() const = 0;

    // Null when any number of requests may run at once.
    virtual kwb::KWBSemaphore* GetNetworkSemaphore() = 0;

    virtual CStatsCollector& GetStatsCollector() = 0;

protected:
    ~ISessionOwner() = default;
};

}  // namespace VORNSDK

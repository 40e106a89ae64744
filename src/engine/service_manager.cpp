#include "engine/service_manager.hpp"

namespace VORNSDK {

void ServiceManager::RunCycle(const CPtr<CSession>& session) {
    const ServiceCycle cycle{session, *session->GetSettings(), activity_.IsActive() || marked_};
    steps_.essential(cycle);
    if (!cycle.wasActive && cycle.settings.IsSleepModeEnabled()) return;

    steps_.whileAwake(cycle);
    activity_.Clear();
    marked_ = false;
}

}  // namespace VORNSDK

#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

namespace VORNSDK {

bool CMainImpl::GetCounterInt(const char* name, int32_t& value) {
    const std::optional<int32_t> found = services_.statistics.GetCounterInt(HostText(name));
    if (found) value = *found;
    return found.has_value();
}

void CMainImpl::ReportStatisticCounters() { services_.statistics.ReportStatisticCounters(); }

void CMainImpl::AddMib(CSnmpRootNode* root) { services_.statistics.AddMib(root); }

}  // namespace VORNSDK

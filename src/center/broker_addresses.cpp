#include "center/session_broker.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/ip_address.hpp"

namespace VORNSDK {

using kwb::KwbTrace;

std::optional<std::string> CSessionBroker::ResolveHost(const std::string& hostName) const {
    const std::optional<kwb::ResolvedHost> host = kwb::ResolveHost(resolver_, hostName, 1);
    if (!host || host->reportedCount != 1) return std::nullopt;
    return kwb::FormatIPv4(host->addresses.front());
}

// A centre that cannot be resolved keeps its address. The lock is not held meanwhile, as a resolver may be slow; the
// order of the list holds, because only this thread sorts it.
void CSessionBroker::ResolveAllHosts() {
    KwbTrace("CSessionBroker::ResolveAllHosts() - Before resolving hosts loop.");
    const std::vector<std::optional<std::string>> addresses = LookUpAddresses(centers_.HostNames());
    KwbTrace("CSessionBroker::ResolveAllHosts() - After resolving hosts loop.");

    const kwb::CSyncObjectGuard lock(sessionLock_);
    for (int32_t index = 0; index < centers_.Count(); ++index) {
        kwb::http::CurlTarget& center = centers_[index].target;
        center.address = addresses[index].value_or(center.address);
        KwbTrace("CSessionBroker::ResolveAllHosts() - %s [%s]", center.hostName.c_str(), center.address.c_str());
    }
}

std::vector<std::optional<std::string>> CSessionBroker::LookUpAddresses(const std::vector<std::string>& hostNames) {
    std::vector<std::optional<std::string>> addresses;
    for (const std::string& hostName : hostNames) {
        if (addresses.emplace_back(ResolveHost(hostName))) continue;
        KwbTrace("CSessionBroker::ResolveAllHosts() - Can't resolve host %s", hostName.c_str());
        // Behind a proxy, a failure of the very first name is taken to mean that this machine sees no public DNS.
        if (addresses.size() == 1 && Config().connection.proxy.InUse()) return DnsOverHttp(hostNames);
    }
    return addresses;
}

std::vector<std::optional<std::string>> CSessionBroker::DnsOverHttp(const std::vector<std::string>& hostNames) {
    KwbTrace("CSessionBroker::ResolveAllHosts() - Try DNS over http");
    const ConnectionConfig& connection = Config().connection;
    dns_.Refresh(hostNames, connection.proxy, {.timeouts = connection.timeouts, .verbose = connection.trace});

    std::vector<std::optional<std::string>> addresses;
    for (const std::string& hostName : hostNames) addresses.push_back(dns_.Find(hostName));
    return addresses;
}

}  // namespace VORNSDK

#include "core/host_text.hpp"
#include "engine/main_impl.hpp"
#include "kwb/base/scopes.hpp"

namespace VORNSDK {
namespace {

constexpr char kQueryPrefix[] = "X-ZYLO-IP:";

}  // namespace

vornstring CMainImpl::ClassifyIP(const char* address) { return ClassifyIPEx(address, nullptr, nullptr); }

vornstring CMainImpl::ClassifyIPEx(const char* address, const char* ticket, const char* extraText) {
    ++GetStatsCollector().ipRepTotalClassifyIpRequests;
    const kwb::CGaugeScope inProgress(GetStatsCollector().ipRepTotalClassifyIpCurrRequests);
    const CPtr<CSession> session = GetSession();
    kwb::http::ActivityWatch::Mark();

    const std::string query = std::string(kQueryPrefix).append(HostText(address));
    return session->ClassifyIPEx(query, CallerTexts::FromHost(ticket, extraText)).c_str();
}

void CMainImpl::ReportIP(const char* report) { GetSession()->ReportIP(HostText(report)); }

void CMainImpl::GetIpRepCacheDelta(vornstring& entries, vornstring& syncPoint) {
    const IpRepCacheDelta delta = GetSession()->GetIpRepCacheDelta(HostText(syncPoint));
    entries = delta.items.c_str();
    syncPoint = delta.syncPoint.c_str();
}

void CMainImpl::RequestIPReputation(int32_t kind, const char* firstText, const char* secondText) {
    GetSession()->Report2Center({.kind = kind, .firstText = HostText(firstText), .secondText = HostText(secondText)});
}

}  // namespace VORNSDK

/*
 * Carries the host's connection calls to the engine: callbacks, authentication, status and
 * settings. GetCommStatus pings the Center, while the two GetLast calls take a session from
 * GetSafeSession and report the status it remembers. Status calls reduce the outcome to
 * ZSDK_COMM_UP or ZSDK_COMM_DOWN and turn exceptions into one of them, except for an
 * authentication error in GetCommStatus.
 */
#include <cstddef>

#include "core/host_text.hpp"
#include "engine/host_log.hpp"
#include "engine/main_impl.hpp"
#include "kwb/base/trace.hpp"

namespace VORNSDK {
namespace {

// The host's resolver is called as one of ours.
static_assert(sizeof(ZSDKHostRecord) == sizeof(kwb::HostRecord) &&
              offsetof(ZSDKHostRecord, addresses) == offsetof(kwb::HostRecord, addresses));

// Until something has failed, the Center counts as up.
int32_t ForHost(CommStatus status) { return status == CommStatus::Down ? ZSDK_COMM_DOWN : ZSDK_COMM_UP; }

}  // namespace

vornstring CMainImpl::GetVersion() const { return (std::string("Orvanta-Version-VORNSDK=") + kSdkVersion).c_str(); }

void CMainImpl::SetGetHostByNameCallBack(vornsdk_gethostbyname resolver) {
    // The cast relies on the layout checks above, since the host's function fills in a record that
    // the engine reads as its own type.
    const auto function = reinterpret_cast<kwb::HostResolverFunction>(resolver);
    // Set outside this engine too, because the EngineContext constructor takes its first resolver
    // from kwb::HostResolver().
    kwb::SetHostResolver(function);
    context_.SetResolver(function);
}

void CMainImpl::SetLogCallBack(ZSDKLogCallback callback) { SetHostLogCallback(callback); }

void CMainImpl::SetBackgroundConnectionStatus(bool enabled) {
    context_.Broker().SetBackgroundConnectionStatus(enabled);
    kwb::KwbTrace("CMain::SetBackgroundConnectionStatus() - Set to %d", enabled);
}

// Obtaining the session is the whole job, so the result is dropped; a failure leaves as an
// exception.
void CMainImpl::Authenticate() { GetSession(); }

void CMainImpl::AuthenticateEx(const char* credential, vornstring& parent, vornstring& ticket,
                               int32_t& lifetimeSeconds) {
    const AuthReply reply = GetSession()->Authenticate(HostText(credential));
    parent = reply.parent.c_str();
    ticket = reply.ticket.c_str();
    lifetimeSeconds = static_cast<int32_t>(reply.lifetimeSeconds);
}

int32_t CMainImpl::GetCommStatus() {
    ++GetStatsCollector().vornTotalGetStatusRequests;
    try {
        return ForHost(GetSession()->Ping());
    } catch (const CAuthError&) {
        // This handler must stay ahead of the one for CException, which would count the refusal as
        // an error and report the Center as down.
        throw;  // The Center is there, and the host needs to know why it refuses.
    } catch (const CException&) {
        ++GetStatsCollector().vornTotalGetStatusErrors;
        return ZSDK_COMM_DOWN;
    }
}

int32_t CMainImpl::GetLastCommStatus() {
    try {
        return ForHost(context_.Broker().GetSafeSession().session->GetLastCommStatus());
    } catch (const CException&) {
        // Without a session there is no remembered failure, so the answer is up, where
        // GetCommStatus would say down.
        return ZSDK_COMM_UP;
    }
}

int32_t CMainImpl::GetLastCommStatusWithDesc(vornstring& description) {
    ++GetStatsCollector().vornTotalGetStatusRequests;
    try {
        const CommStatusText last = context_.Broker().GetSafeSession().session->GetLastCommStatusText();
        // An unknown status reads as up for the host, so it comes with an empty description. The
        // assignment copies the text before `last` goes out of scope.
        description = last.status == CommStatus::Unknown ? "" : last.text.c_str();
        return ForHost(last.status);
    } catch (const CException&) {
        ++GetStatsCollector().vornTotalGetStatusErrors;
        return ZSDK_COMM_UP;
    }
}

// The text is copied into the result before the temporary references to the session and its
// settings are dropped.
vornstring CMainImpl::GetExSettings() { return GetSession()->GetSettings()->Ext().text.c_str(); }

int32_t CMainImpl::GetServices() { return static_cast<int32_t>(SwitchedOnServices(*GetSession()->GetSettings())); }

}  // namespace VORNSDK

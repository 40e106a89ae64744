#include "center/session_broker.hpp"

#include <algorithm>
#include <cinttypes>

#include "center/background_thread.hpp"
#include "center/reply_limits.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/curl_initializer.hpp"
#include "kwb/text/host_numbers.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

using kwb::KwbTrace;
using kwb::KwbTraceDiag;

namespace {

// URL lookups come in far greater bursts than messages.
constexpr uint64_t kWebSecQueueFactor = 1000;

uintptr_t AddressOf(const void* object) { return reinterpret_cast<uintptr_t>(object); }

kwb::http::CurlOptions CurlOptionsOf(const Configuration& config, kwb::http::ISession& owner) {
    const ConnectionConfig& connection = config.connection;
    return {.port = connection.port,
            .path = connection.uri,
            .proxy = connection.proxy,
            .maxEasyHandles = config.transport.asyncConcurrentConnections,
            .maxConnections = config.transport.httpConnPoolSize,
            .maxQueueSize = config.transport.asyncQueueSizeLimit,
            .connectTimeoutMs = connection.timeouts.connectMs,
            .transferTimeoutMs = connection.timeouts.requestMs,
            .timeoutLimit = static_cast<uint32_t>(connection.timeouts.connectTries),
            .maxBodySize = kMaxReplySize,
            .session = &owner};
}

[[noreturn]] void ThrowNoSession() {
    throw CCommError(kErrorStillUnableToConnect, "Still unable to connect to Datacenter");
}

}  // namespace

CSessionBroker::~CSessionBroker() {
    StopWorkerThread();
    StopCurlWrapperContainer();
}

void CSessionBroker::Init(BrokerSetup setup) {
    KwbTrace("CSessionBroker::Init() - Entered, this = 0x%" PRIxPTR, AddressOf(this));
    setup_ = std::move(setup);
    BuildCenterList();
    if (const uint32_t units = Config().transport.networkConcurrency; units > 0) networkSemaphore_.emplace(units);
    if (Config().transport.useLibcurl) CreateContainer();
    KwbTrace("CSessionBroker::Init() - Exit, this = 0x%" PRIxPTR, AddressOf(this));
}

void CSessionBroker::BuildCenterList() {
    const uint32_t pingWindow = Config().broker.bestCenterPing ? Config().broker.pingHistoryWinSize : 1;
    KwbTrace("CSessionBroker::Init() - pingHistoryWindowsize %d", static_cast<int32_t>(pingWindow));
    for (int32_t number = 1; number <= setup_.centerCount; ++number) {
        const std::string hostName = kwb::FormatHostNumber(Config().connection.serverAddress, number);
        centers_.Add(hostName, pingWindow);
        KwbTrace("CSessionBroker::Init() - Creating host %s", hostName.c_str());
    }
}

void CSessionBroker::CreateContainer() {
    const auto trace = [this](const char* moment) {
        KwbTrace("CSessionBroker::Init() - %s new CCURLWrapperContainer - m_CURLWrapperContainer = 0x%" PRIxPTR, moment,
                 AddressOf(container_.Get().Get()));
    };
    kwb::http::CUrlInitializer::EnsureGlobalInit();
    trace("Before");
    container_.Set(kwb::MakeRef<kwb::http::CCURLWrapperContainer>(Config().transport.asyncThreads,
                                                                  CurlOptionsOf(Config(), *this)));
    trace("After");
}

void CSessionBroker::SetBackgroundConnectionStatus(bool allowed) {
    backgroundConnection_ = allowed;
    KwbTrace("CSessionBroker::SetBackgroundConnectionStatus() - Set to %d", allowed);
}

kwb::CRefCount<kwb::http::CCURLWrapperContainer> CSessionBroker::GetCURLWrapperContainer() const {
    return container_.Get();
}

void CSessionBroker::StopCurlWrapperContainer() {
    const auto container = container_.Set(nullptr);
    if (!container) return;
    container->SetActive(false);
    container->Stop();
}

void CSessionBroker::InvalidateSession(const std::string& reason) {
    if (const CPtr<CSession> session = session_.Get()) session->MarkDown(reason);
}

CPtr<CSession> CSessionBroker::GetSession() {
    if (CPtr<CSession> session = session_.Get()) return session;
    return ConnectFirst();
}

// Callers that arrive during a login wait for it, and share its session.
CPtr<CSession> CSessionBroker::ConnectFirst() {
    const kwb::CSyncObjectGuard lock(sessionLock_);
    if (CPtr<CSession> session = session_.Get()) return session;
    if (!BackgroundThreadFlag::IsSet() && !std::exchange(hostMayConnect_, false)) ThrowNoSession();
    CreateSession(0, Switch::IfDown);
    return session_.Get();
}

SafeSession CSessionBroker::GetSafeSession() {
    if (CPtr<CSession> session = session_.Get()) return {std::move(session), true};
    KwbTrace("CSessionBroker::GetSafeSession() - Create a dummy session");
    const CPtr<CSession> standBy = NewSession({});
    return {standBy, standBy->LoadAuthenticationDetails()};
}

CPtr<CSession> CSessionBroker::NewSession(kwb::http::CurlTarget center) {
    return kwb::MakeRef<CSession>(*this, std::move(center), setup_.settings);
}

// Without an old session, this either installs one or throws.
void CSessionBroker::CreateSession(int32_t index, Switch mode) {
    const kwb::CSyncObjectGuard lock(sessionLock_);
    const CPtr<CSession> old = session_.Get();
    if (mode == Switch::IfDown && IsConnected()) {
        KwbTrace("[%s:%d] [CSessionBroker::CreateSession()] Already got session to center %d [%s]", KWB_HERE,
                 centers_.Current(), old->GetCenter().address.c_str());
        return;
    }

    const CPtr<CSession> session = NewSession(ResolvedCenter(index));
    if (mode == Switch::IfDown && old && !neverLoggedIn_) {
        if (!TakeOver(*session, *old, index)) return;
    } else if (mode == Switch::IfDown && session->LoadAuthenticationDetails()) {
        // Installed even when the centre is down: its stored settings let the engine work locally meanwhile.
        session->RefreshCommStatus();
    } else {
        Authenticate(*session, index, mode);
    }
    Install(session, index);
}

kwb::http::CurlTarget CSessionBroker::ResolvedCenter(int32_t index) {
    kwb::http::CurlTarget& center = centers_[index].target;
    KwbTraceDiag(kwb::kDiagNotice, "CSessionBroker::CreateSession() - Try to create session to center %d [%s]", index,
                 center.hostName.c_str());
    if (center.address.empty()) center.address = ResolveHost(center.hostName).value_or("");
    if (center.address.empty()) {
        KwbTraceDiag(kwb::kDiagError, "CSessionBroker::CreateSession() - Can't resolve host %s",
                     center.hostName.c_str());
    }
    return center;
}

bool CSessionBroker::TakeOver(CSession& session, const CSession& old, int32_t index) {
    session.SetAuthenticationDetails(old.GetAuthenticationDetails());
    KwbTrace("[%s:%d] [CSessionBroker::CreateSession()]  - setting auth details, center=%d", KWB_HERE, index);
    if (session.GetLastCommStatus() == CommStatus::Up) return true;
    KwbTraceDiag(kwb::kDiagNotice, "CSessionBroker::CreateSession() - existing session is down, returning");
    return false;
}

void CSessionBroker::Authenticate(CSession& session, int32_t index, Switch mode) {
    KwbTraceDiag(kwb::kDiagNotice,
                 "CSessionBroker::CreateSession() - couldn't load settings from sessionPersistentStorage, or forced to "
                 "switch session - authenticating: center=%d bForceSwitch=%s",
                 index, mode == Switch::Forced ? "true" : "false");
    session.Login();
    neverLoggedIn_ = false;
    session.StoreAuthenticationDetails();
}

void CSessionBroker::Install(const CPtr<CSession>& session, int32_t index) {
    const CPtr<CSession> old = session_.Get();
    const CExtSettings& ext = session->GetSettings()->Ext();
    if (setup_.onCenterSettingsChanged && (!old || old->GetSettings()->Ext().text != ext.text)) {
        setup_.onCenterSettingsChanged(session->GetSettings());
    }
    if (const auto container = container_.Get(); container && ext.webSec.enabled) {
        const uint64_t limit = Config().transport.asyncQueueSizeLimit * kWebSecQueueFactor;
        container->SetMaxQueueSize(static_cast<uint32_t>(std::min<uint64_t>(limit, UINT32_MAX)));
    }
    session_.Set(session);
    centers_.SetCurrent(index);
    KwbTraceDiag(kwb::kDiagNotice, "CSessionBroker::CreateSession() - Session to center %d created [%s]", index,
                 session->GetCenter().address.c_str());
}

bool CSessionBroker::IsConnected() const {
    const CPtr<CSession> session = session_.Get();
    return session && session->GetLastCommStatus() == CommStatus::Up;
}

int32_t CSessionBroker::CurrentCenter() {
    const kwb::CSyncObjectGuard lock(sessionLock_);
    return centers_.Current();
}

}  // namespace VORNSDK

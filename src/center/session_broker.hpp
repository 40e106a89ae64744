#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "center/center_list.hpp"
#include "center/dns_over_http.hpp"
#include "center/session.hpp"
#include "kwb/base/sharded_ref.hpp"
#include "kwb/http/curl_container.hpp"
#include "kwb/net/resolver.hpp"
#include "kwb/threads/mutex.hpp"
#include "kwb/threads/semaphore.hpp"
#include "kwb/threads/thread.hpp"

namespace VORNSDK {

struct BrokerSetup {
    CPtr<CSettings> settings{};        // The configuration alone.
    CStatsCollector* stats = nullptr;  // Must outlive the broker.
    int32_t centerCount = 5;

    // Called before the first session is handed out, and before any whose Center-sent settings differ from the last.
    std::function<void(const CPtr<CSettings>&)> onCenterSettingsChanged{};
};

struct SafeSession {
    CPtr<CSession> session;  // Never empty.
    bool hasTicket = false;  // False for a stand-by session that found no ticket file either.
};

// Knows the centres, holds the one current session and replaces it when its centre fails, another is faster or its
// ticket runs out. Thread-safe once Init has returned.
class CSessionBroker final : public ISessionOwner, public kwb::http::ISession {
public:
    CSessionBroker() = default;
    CSessionBroker(const CSessionBroker&) = delete;
    ~CSessionBroker();

    // Connects to nothing yet.
    void Init(BrokerSetup setup);

    // Without a resolver no centre has an address, and the network thread only waits.
    void SetResolveHostCallback(kwb::HostResolverFunction resolver) { resolver_ = resolver; }
    kwb::HostResolverFunction GetResolveHostCallback() const { return resolver_; }

    // While it is off the network thread only waits, so a session that is down stays down.
    void SetBackgroundConnectionStatus(bool allowed);
    bool GetBackgroundConnectionStatus() const { return backgroundConnection_; }

    void StartWorkerThread();
    // Shut-down, in this order. Both return promptly whatever the Center does, and may be repeated.
    void StopWorkerThread();
    void StopCurlWrapperContainer();

    // The current session, which may be down. While there is none, the first host call and every background thread
    // try the first centre and get that attempt's error; later host calls throw CCommError 201 without trying.
    CPtr<CSession> GetSession();

    // Never connects or waits. While there is no session it gives a stand-by, good only for its settings and status.
    SafeSession GetSafeSession();

    // The two halves of the network thread's cycle. Only for one thread at a time.
    // Fails over if the session is down, refreshes the addresses and renews a ticket that is about to end.
    void DoBackgroundActivity();
    // Measures every centre and moves to a faster one. False when it gave way to a wake-up that calls for failover.
    bool FindBestCenter();

    void WakeThread() override;
    void InvalidateSession(const std::string& reason) override;
    kwb::CRefCount<kwb::http::CCURLWrapperContainer> GetCURLWrapperContainer() const override;
    kwb::KWBSemaphore* GetNetworkSemaphore() override { return networkSemaphore_ ? &*networkSemaphore_ : nullptr; }
    CStatsCollector& GetStatsCollector() override { return *setup_.stats; }

private:
    enum class Switch { IfDown, Forced };

    const Configuration& Config() const { return setup_.settings->Config(); }
    void BuildCenterList();
    void CreateContainer();

    CPtr<CSession> ConnectFirst();
    CPtr<CSession> NewSession(kwb::http::CurlTarget center);
    void CreateSession(int32_t index, Switch mode);
    kwb::http::CurlTarget ResolvedCenter(int32_t index);
    bool TakeOver(CSession& session, const CSession& old, int32_t index);
    void Authenticate(CSession& session, int32_t index, Switch mode);
    void Install(const CPtr<CSession>& session, int32_t index);

    std::optional<std::string> ResolveHost(const std::string& hostName) const;
    std::vector<std::optional<std::string>> LookUpAddresses(const std::vector<std::string>& hostNames);
    std::vector<std::optional<std::string>> DnsOverHttp(const std::vector<std::string>& hostNames);
    void ResolveAllHosts();

    void WorkerThread();
    bool RunCycle();
    bool IsConnected() const;
    int32_t CurrentCenter();
    void FindCenterUrgent();
    bool TryCenter(int32_t index);
    void TestSessionExpiration(const CSession& session);

    std::optional<uint32_t> MeasureCenter(int32_t index);
    void MoveToFastestCenter();

    kwb::CShardedRef<CSession> session_;

    BrokerSetup setup_;
    std::optional<kwb::KWBSemaphore> networkSemaphore_;
    kwb::CAtomicRef<kwb::http::CCURLWrapperContainer> container_;
    std::atomic<kwb::HostResolverFunction> resolver_{nullptr};
    std::atomic<bool> backgroundConnection_{false};

    // Held for the whole of a session's creation, its login included. It guards the three members below.
    kwb::KWBAPCCriticalSection sessionLock_;
    CCenterList centers_;
    bool neverLoggedIn_ = true;
    bool hostMayConnect_ = true;

    CDnsOverHttp dns_;  // The network thread's alone.
    kwb::KWBAutoEvent wakeEvent_;
    kwb::CRefCount<kwb::KWBThread> workerThread_;
};

}  // namespace VORNSDK

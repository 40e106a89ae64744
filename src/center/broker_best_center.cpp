#include <algorithm>

#include "center/session_broker.hpp"
#include "kwb/base/trace.hpp"

namespace VORNSDK {

using kwb::KwbTrace;

namespace {

constexpr kwb::Milliseconds kFailedPingPenalty{2000};
constexpr uint32_t kDefaultSwapThresholdMs = 1;

}  // namespace

bool CSessionBroker::FindBestCenter() {
    KwbTrace("[%s:%d] [CSessionBroker::FindBestCenter()]  Current center is %d", KWB_HERE, CurrentCenter());
    for (int32_t index = 0; index < centers_.Count(); ++index) {
        const std::optional<uint32_t> sample = MeasureCenter(index);
        if (!sample) return false;
        centers_[index].pingHistory.AddPing(*sample);
    }
    MoveToFastestCenter();
    return true;
}

// The pings go through a session of their own, so that a dead centre never marks the current one down.
std::optional<uint32_t> CSessionBroker::MeasureCenter(int32_t index) {
    kwb::CSyncObjectGuard lock(sessionLock_);
    const CPtr<CSession> probe = NewSession(centers_[index].target);
    lock.Unlock();

    const int64_t timedPings = std::max(Config().broker.bestCenterTestRetries, 1);
    kwb::Clock::TimePoint::duration total{};
    for (int64_t ping = 0; ping <= timedPings; ++ping) {
        // A time-out wakes this thread but leaves the session up. Only a finished pass gets away from such a centre,
        // so steady traffic must not cut the pass short.
        if (!IsConnected() && wakeEvent_.Wait(kwb::Milliseconds(0))) return std::nullopt;
        KwbTrace("[%s:%d] [CSessionBroker::FindBestCenter()] Trying center %d [%d]", KWB_HERE, index,
                 static_cast<int32_t>(ping + 1));
        const kwb::Clock::TimePoint start = kwb::Clock::Now();
        if (probe->Ping() != CommStatus::Up) total += kFailedPingPenalty;
        // The first ping also opens the connection, which says nothing about the centre.
        if (ping > 0) total += kwb::Clock::Now() - start;
    }
    return static_cast<uint32_t>(std::chrono::floor<kwb::Milliseconds>(total / timedPings).count());
}

void CSessionBroker::MoveToFastestCenter() {
    KwbTrace("CSessionBroker::FindBestCenter() - Sorting center list to find best center...");
    const kwb::CSyncObjectGuard lock(sessionLock_);
    centers_.SortByPing();

    const CPtr<CSession> session = session_.Get();
    const kwb::http::CurlTarget inUse = session ? session->GetCenter() : kwb::http::CurlTarget{};
    const BrokerConfig& broker = Config().broker;
    const int32_t outpaced =
        centers_.FindOutpaced(inUse, broker.bestCenterPing ? broker.pingSwapThreshold : kDefaultSwapThresholdMs);
    if (outpaced == CCenterList::kNone) return;

    KwbTrace("[%s:%d] [CSessionBroker::FindBestCenter()] Switching from center %d [%s] to center 0 [%s]", KWB_HERE,
             outpaced, inUse.address.c_str(), centers_[0].target.address.c_str());
    CreateSession(0, Switch::Forced);
}

}  // namespace VORNSDK

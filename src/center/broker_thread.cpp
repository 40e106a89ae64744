#include "center/background_thread.hpp"
#include "center/session_broker.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

using kwb::kDiagError;
using kwb::KwbTrace;
using kwb::KwbTraceDiag;

namespace {

// Leaves the host time to set its callbacks, and the first connection to its first call.
constexpr kwb::Milliseconds kStartDelay{1000};
constexpr kwb::Milliseconds kPauseAfterFailedCenter{10};
constexpr int64_t kRenewalLeadSeconds = 900;

// For use inside a catch-all.
void ReportCycleFailure() {
    try {
        throw;
    } catch (const CAuthError& error) {
        KwbTraceDiag(kDiagError, "CMain::WorkerThread() - Caught CException: %s\n", error.Text());
    } catch (const CException& error) {
        KwbTraceDiag(kDiagError, "CSessionBroker::WorkerThread() - %s\n", error.Text());
    } catch (const std::exception& error) {
        KwbTraceDiag(kDiagError, "CMain::WorkerThread() - Caught exception: %s\n", error.what());
    } catch (...) {
        kwb::RethrowIfCancellation();
        KwbTraceDiag(kDiagError, "CSessionBroker::WorkerThread() - Got unknown exception");
    }
}

}  // namespace

void CSessionBroker::StartWorkerThread() {
    KwbTrace("CSessionBroker::Init() - Begin network thread");
    workerThread_ = kwb::KWBThread::Create([this] { WorkerThread(); });
}

void CSessionBroker::StopWorkerThread() {
    if (workerThread_) workerThread_->Stop();
}

void CSessionBroker::WakeThread() {
    if (BackgroundThreadFlag::IsSet()) return;
    KwbTraceDiag(kDiagError, "CSessionBroker::WakeThread() - Error on session, wake background thread");
    wakeEvent_.Set();
}

void CSessionBroker::WorkerThread() try {
    const BackgroundThreadFlag background;
    kwb::Sleep(kStartDelay);
    KwbTrace("CSessionBroker::WorkerThread() - Start");
    for (;;) {
        KwbTrace("CSessionBroker::WorkerThread() - Worker thread loop ");
        const bool wokenMeanwhile = !RunCycle();
        if (wokenMeanwhile || wakeEvent_.Wait(Config().broker.validateConnectionInterval)) {
            KwbTrace("[%s:%d] [CSessionBroker::WorkerThread()] CSessionBroker::WorkerThread() - Got wake up signal",
                     KWB_HERE);
        }
    }
} catch (const kwb::CCancelThreadExcep&) {
    KwbTrace("CSessionBroker::WorkerThread() - Receive stop signal, exit");
    throw;
}

// False when it used up a wake-up, which the next cycle must then serve at once.
bool CSessionBroker::RunCycle() try {
    if (!backgroundConnection_ || !resolver_) return true;
    DoBackgroundActivity();
    return FindBestCenter();
} catch (...) {
    ReportCycleFailure();
    return true;
}

void CSessionBroker::DoBackgroundActivity() try {
    if (!IsConnected()) {
        KwbTraceDiag(kwb::kDiagNotice,
                     "CSessionBroker::DoBackgroundActivity() - no active session found. Going to create new one.");
        FindCenterUrgent();
    }
    ResolveAllHosts();
    if (IsConnected()) return TestSessionExpiration(*session_.Get());
    KwbTraceDiag(kDiagError, "CSessionBroker::DoBackgroundActivity() - No session, return");
} catch (const CException& error) {
    KwbTraceDiag(kDiagError, "CSessionBroker::DoBackgroundActivity() - Got exception: %s", error.Text());
} catch (...) {
    kwb::RethrowIfCancellation();
    KwbTraceDiag(kDiagError, "CSessionBroker::DoBackgroundActivity() - Got unknown exception");
}

// Tries each centre once, the current one last.
void CSessionBroker::FindCenterUrgent() {
    KwbTrace("[%s:%d] [CSessionBroker::FindCenterUrgent()] entered", KWB_HERE);
    // Read once: a session from the ticket file is installed even when it is down, which moves the current centre.
    const int32_t start = CurrentCenter();
    for (int32_t step = 1; step <= centers_.Count(); ++step) {
        if (IsConnected()) {
            KwbTrace("[%s:%d] [CSessionBroker::FindCenterUrgent()] Already got session to center %d [%s]", KWB_HERE,
                     CurrentCenter(), session_.Get()->GetCenter().address.c_str());
            return;
        }
        if (TryCenter((start + step) % centers_.Count())) return;
    }
}

bool CSessionBroker::TryCenter(int32_t index) try {
    KwbTrace("Trying center %d/%d", index, centers_.Count());
    CreateSession(index, Switch::IfDown);
    if (IsConnected()) return true;
    KwbTrace(
        "[%s:%d] [CSessionBroker::FindCenterUrgent()] Existing session to resolver %d/%d is down will try next one",
        KWB_HERE, index, centers_.Count());
    return false;
} catch (...) {
    kwb::RethrowIfCancellation();
    KwbTraceDiag(kDiagError, "CSessionBroker::FindCenterUrgent() - Got unknown exception");
    kwb::Sleep(kPauseAfterFailedCenter);
    return false;
}

void CSessionBroker::TestSessionExpiration(const CSession& session) {
    if (kwb::Clock::UnixSeconds() + kRenewalLeadSeconds < session.GetAuthenticationDetails().ticketExpiry) return;
    KwbTrace("[%s:%d] [CSessionBroker::TestSessionExpiration()]  - Ticket almost expired.", KWB_HERE);
    CreateSession(CurrentCenter(), Switch::Forced);
}

}  // namespace VORNSDK

#include <functional>

#include "core/host_text.hpp"
#include "core/object.hpp"
#include "engine/background_loop.hpp"
#include "engine/main_impl.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/platform/process.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

// Hosts have come to expect it. Nothing here relies on it: each thread is joined by its owner.
constexpr kwb::Milliseconds kShutDownPause{500};

}  // namespace

CMainImpl::Parts::Parts(std::string_view configuration)
    : context(configuration),
      services(context),
      serviceManager({.essential = std::bind_front(&Services::RunEssentialSteps, &services),
                      .whileAwake = std::bind_front(&Services::RunSyncSteps, &services)}),
      reportSchedule([this] { return services.ReportCounters(); }) {}

CMainImpl::CMainImpl(std::string_view configuration)
    : forkGeneration_(kwb::ForkGeneration()), parts_(std::make_unique<Parts>(configuration)) {}

void CMainImpl::Init() {
    services_.rules.Start();
    InitBroker();
    context_.Broker().StartWorkerThread();
    kwb::KwbTrace("CMain::Init() - Begin service manager thread");
    serviceManagerThread_ = kwb::KWBThread::Create([this] { ServiceManagerThread(); });
    kwb::KwbTrace("CMain::Init() - Begin reporting manager thread");
    reportingThread_ = kwb::KWBThread::Create([this] { ReportingThread(); });
}

CMainImpl::~CMainImpl() {
    if (forkGeneration_ == kwb::ForkGeneration()) {
        Stop();
    } else {
        (void)parts_.release();
    }
}

void CMainImpl::Stop() {
    const kwb::CAutoDisableCancel noCancel;

    // The reporting thread may be waiting for something that the service manager holds.
    if (serviceManagerThread_) serviceManagerThread_->RequestStop();
    reportingThread_.Reset();
    serviceManagerThread_.Reset();
    context_.Broker().StopWorkerThread();

    services_.StopSenders();
    context_.Broker().StopCurlWrapperContainer();
    services_.Stop();
    kwb::Sleep(kShutDownPause);
}

void CMainImpl::InitBroker() {
    const bool background = context_.StartUpSettings()->Config().broker.backgroundConnection;
    context_.Broker().SetBackgroundConnectionStatus(background);
    kwb::KwbTrace("CMain::Init() - Background connection status set to %d", background);
    context_.Broker().Init({.settings = context_.StartUpSettings(),
                            .stats = &context_.Stats(),
                            .onCenterSettingsChanged = std::bind_front(&Services::OnCenterSettings, &services_)});
}

void CMainImpl::ServiceManagerThread() {
    kwb::KwbTrace("CMain::ServiceManagerThread() - Start");
    RunBackgroundLoop(context_, "CMain::ServiceManagerThread()",
                      [this](const CPtr<CSession>& session) { serviceManager_.RunCycle(session); });
}

void CMainImpl::ReportingThread() {
    kwb::KwbTrace("CStatsServer::ReportingThread() starting thread");
    RunBackgroundLoop(context_, "CMain::ReportingThread()",
                      [this](const CPtr<CSession>& session) { reportSchedule_.RunCycle(*session->GetSettings()); });
}

}  // namespace VORNSDK

void CreateMain(const char* configuration, VORNSDK::CPtr<VORNSDK::CMain>& engine) {
    const auto created = VORNSDK::MakeObject<VORNSDK::CMainImpl>(VORNSDK::HostText(configuration));
    created->Init();
    engine = created;
}

#pragma once

#include "engine/engine_context.hpp"
#include "engine/report_schedule.hpp"
#include "engine/service_manager.hpp"
#include "engine/services.hpp"
#include "kwb/threads/thread.hpp"
#include "vornsdk/main.hpp"

namespace VORNSDK {

// The engine: its life cycle and background threads, and the operations that need nothing but a session. Everything
// else is the work of one of its services.
class CMainImpl : public CMain {
public:
    explicit CMainImpl(std::string_view configuration);
    ~CMainImpl() override;

    // Starts the threads. Should that fail half way, the destructor stops those that run.
    void Init();

    Services& AllServices() { return services_; }
    ServiceManager& Housekeeping() { return serviceManager_; }
    CStatsCollector& GetStatsCollector() { return context_.Stats(); }

    vornstring GetVersion() const override;
    void SetGetHostByNameCallBack(vornsdk_gethostbyname resolver) override;
    void SetLogCallBack(ZSDKLogCallback callback) override;
    void SetBackgroundConnectionStatus(bool enabled) override;

    void Authenticate() override;
    void AuthenticateEx(const char* credential, vornstring& parent, vornstring& ticket,
                        int32_t& lifetimeSeconds) override;
    int32_t GetCommStatus() override;
    int32_t GetLastCommStatus() override;
    int32_t GetLastCommStatusWithDesc(vornstring& description) override;
    vornstring GetExSettings() override;
    int32_t GetServices() override;

    vornstring ClassifyIP(const char* address) override;
    vornstring ClassifyIPEx(const char* address, const char* ticket, const char* extraText) override;
    void ReportIP(const char* report) override;
    void GetIpRepCacheDelta(vornstring& entries, vornstring& syncPoint) override;

    void ReloadRules() override { services_.rules.ReloadRules(); }

private:
    void InitBroker();
    void ServiceManagerThread();
    void ReportingThread();
    CPtr<CSession> GetSession() { return context_.Broker().GetSession(); }

    EngineContext context_;
    Services services_;
    ServiceManager serviceManager_;
    ReportSchedule reportSchedule_;
    kwb::CRefCount<kwb::KWBThread> serviceManagerThread_;
    kwb::CRefCount<kwb::KWBThread> reportingThread_;
};

}  // namespace VORNSDK

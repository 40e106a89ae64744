#pragma once

#include <memory>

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
    // Stops the engine and joins its threads. In a child that fork() made, of an engine made before the fork, it
    // only drops the engine: what it holds, memory and descriptors alike, goes when the child ends or runs another
    // program.
    ~CMainImpl() override;

    // Starts the threads. Should that fail half way, the destructor stops those that run.
    void Init();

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

    bool GetCounterInt(const char* name, int32_t& value) override;
    void ReportStatisticCounters() override;
    void AddMib(CSnmpRootNode* root) override;

    vornstring ClassifyIP(const char* address) override;
    vornstring ClassifyIPEx(const char* address, const char* ticket, const char* extraText) override;
    void ReportIP(const char* report) override;
    void GetIpRepCacheDelta(vornstring& entries, vornstring& syncPoint) override;
    void RequestIPReputation(int32_t kind, const char* firstText, const char* secondText) override;

    CPtr<ZSDKMessage> CreateMessage() override;
    CPtr<ZSDKClass> ClassifyMessage(ZSDKMessage* message, bool queryMode, const CallOptions& options,
                                    int32_t mode) override;
    CPtr<ZSDKClass> ClassifyMessageCore(ZSDKMessage* message, bool queryMode, const CallOptions& options,
                                        PassOptions pass) override;
    CPtr<ZSDKSignature> ParseMessage(ZSDKMessage* message) override;
    void ReportFP(ZSDKMessage* message, int32_t value) override;
    void ReportFN(ZSDKMessage* message, int32_t value) override;
    void SendSample(ZSDKMessage* message, ZSDKClass* result) override;
    void AddToCache(ZSDKClass* result) override;
    void SaveCache(const char* path) override;
    void LoadCache(const char* path) override;
    void ClearCache() override;

    void SynchronizeRules() override;
    void ReloadRules() override;
    vornstring GetRulesList() override;
    vornstring GetQVRulesDefinitionList() override;
    vornstring GetQVRuleDefinition(const char* ruleName) override;
    vornstring ValidateCustomRules(const char* folder) override;

    CPtr<ZSDKUrlCat> ClassifyUrl(const char* url, const CallOptions& options) override;
    CPtr<ZSDKUrlCat> ClassifyUrlCore(const char* url, const CallOptions& options) override;
    CPtr<ZSDKUrlCat> CustomClassifyUrl(const char* url) override;
    void SaveWebSecCache(const char* path, bool preloadedFormat, int32_t timeToLive) override;
    void LoadWebSecCache(const char* path) override;
    CPtr<ZSDKUrlCatList> GetWebSecCatList() override;
    CPtr<ZSDKUrlCatList> GetWebSecCustomCatList() override;
    CPtr<ZSDKUrlCatList> GetWebSecLocalCustomCatList() override;
    vornstring ValidateLocalCustomCategories(const char* listsUri, const char* definitionsUri) override;

    CPtr<ZSDKAVScanResultList> ClassifyObject(ZSDKStream* stream, const char* name, bool isMessage) override;
    bool UpdateAVDefFile() override;
    vornstring GetAVSdkVersion() override;
    vornstring GetAVScanEngineVersion() override;
    vornstring GetAVDefFileVersion(int32_t selector) override;

private:
    void InitBroker();
    void ServiceManagerThread();
    void ReportingThread();
    CStatsCollector& GetStatsCollector() { return context_.Stats(); }
    CPtr<CSession> GetSession() { return context_.Broker().GetSession(); }

    // All that the engine holds, in one block, so that a child that fork() made can leave it where it is: the threads
    // of the engine are not in the child, and anything they held would stay held.
    struct Parts {
        explicit Parts(std::string_view configuration);

        EngineContext context;
        Services services;
        ServiceManager serviceManager;
        ReportSchedule reportSchedule;
        kwb::CRefCount<kwb::KWBThread> serviceManagerThread;
        kwb::CRefCount<kwb::KWBThread> reportingThread;
    };

    void Stop();

    const uint64_t forkGeneration_;
    std::unique_ptr<Parts> parts_;
    EngineContext& context_ = parts_->context;
    Services& services_ = parts_->services;
    ServiceManager& serviceManager_ = parts_->serviceManager;
    ReportSchedule& reportSchedule_ = parts_->reportSchedule;
    kwb::CRefCount<kwb::KWBThread>& serviceManagerThread_ = parts_->serviceManagerThread;
    kwb::CRefCount<kwb::KWBThread>& reportingThread_ = parts_->reportingThread;
};

}  // namespace VORNSDK

#pragma once

#include <cstdint>

#include "vornsdk/exceptions.hpp"
#include "vornsdk/handles.hpp"
#include "vornsdk/vornstring.hpp"
#include "vornsdk/zsdk.h"

// The engine, for hosts written in C++. Messages and results are the handles of the C interface, held by CPtr and
// filled and read with the C functions:
//
//     CPtr<CMain> engine;
//     CreateMain("ServerAddress=center%d.example.com", engine);
//     const CPtr<ZSDKMessage> message = engine->CreateMessage();
//     ZSDKMessage_SetStream(message.Get(), stream);
//     const CPtr<ZSDKClass> result = engine->ClassifyMessage(message.Get());
//     const bool isSpam = ZSDKClass_GetClass(result.Get()) == ZSDK_CLASS_CONFIRMED;
namespace VORNSDK {

class CSnmpRootNode;

// What a classification may be given besides its subject.
struct CallOptions {
    const char* ticket = nullptr;     // sent to the Center in place of the engine's own
    const char* extraText = nullptr;  // for the Center
    // Makes the call asynchronous: it returns an empty pointer, and the outcome reaches the context's callbacks.
    ZSDKAsyncContext* context = nullptr;
};

// How far one pass over a message goes. With neither switch, it does not leave the machine.
struct PassOptions {
    bool proactive = false;  // the Center's rule sets take part, and the Center may be asked
    bool centerAllowed = false;
};

// One running engine. Unless a comment says otherwise, each operation does what the ZSDKMain_ function of its name
// does, but reports a failure by throwing a CException. The last release stops the engine.
class CMain : public ZSDKMain {
public:
    // ---- The engine and its connection ----

    virtual vornstring GetVersion() const = 0;
    virtual void SetGetHostByNameCallBack(vornsdk_gethostbyname resolver) = 0;
    virtual void SetLogCallBack(ZSDKLogCallback callback) = 0;
    virtual void SetBackgroundConnectionStatus(bool enabled) = 0;

    virtual void Authenticate() = 0;
    virtual void AuthenticateEx(const char* credential, vornstring& parent, vornstring& ticket,
                                int32_t& lifetimeSeconds) = 0;
    virtual int32_t GetCommStatus() = 0;
    virtual int32_t GetLastCommStatus() = 0;
    virtual int32_t GetLastCommStatusWithDesc(vornstring& description) = 0;
    virtual vornstring GetExSettings() = 0;
    virtual int32_t GetServices() = 0;

    // ---- Statistics ----

    virtual bool GetCounterInt(const char* name, int32_t& value) = 0;
    virtual void ReportStatisticCounters() = 0;
    virtual void AddMib(CSnmpRootNode* root) = 0;

    // ---- IP reputation ----

    virtual vornstring ClassifyIP(const char* address) = 0;
    virtual vornstring ClassifyIPEx(const char* address, const char* ticket, const char* extraText) = 0;
    virtual void ReportIP(const char* report) = 0;
    virtual void GetIpRepCacheDelta(vornstring& entries, vornstring& syncPoint) = 0;
    // Sends the Center a report of any kind that it knows. It has no C function.
    virtual void RequestIPReputation(int32_t kind, const char* firstText, const char* secondText) = 0;

    // ---- Messages ----

    virtual CPtr<ZSDKMessage> CreateMessage() = 0;
    virtual CPtr<ZSDKClass> ClassifyMessage(ZSDKMessage* message, bool queryMode = false,
                                            const CallOptions& options = {}, int32_t mode = ZSDK_MODE_FULL) = 0;
    // One pass of ClassifyMessage, empty when it may not ask the Center and settles nothing. It throws even when it
    // has a context, and without one leaves out the virus scan and outbound tracking. It has no C function.
    virtual CPtr<ZSDKClass> ClassifyMessageCore(ZSDKMessage* message, bool queryMode, const CallOptions& options,
                                                PassOptions pass) = 0;
    virtual CPtr<ZSDKSignature> ParseMessage(ZSDKMessage* message) = 0;

    virtual void ReportFP(ZSDKMessage* message, int32_t value) = 0;
    virtual void ReportFN(ZSDKMessage* message, int32_t value) = 0;
    // In C: ZSDKMain_SendOutboundSample.
    virtual void SendSample(ZSDKMessage* message, ZSDKClass* result) = 0;

    virtual void AddToCache(ZSDKClass* result) = 0;
    virtual void SaveCache(const char* path) = 0;
    virtual void LoadCache(const char* path) = 0;
    virtual void ClearCache() = 0;

    // ---- Rules ----

    // In C: ZSDKMain_SynchronizePatterns.
    virtual void SynchronizeRules() = 0;
    // Reads the stored rule sets and the local rule files again, and asks the Center for none. It has no C function.
    virtual void ReloadRules() = 0;
    virtual vornstring GetRulesList() = 0;
    virtual vornstring GetQVRulesDefinitionList() = 0;
    virtual vornstring GetQVRuleDefinition(const char* ruleName) = 0;
    virtual vornstring ValidateCustomRules(const char* folder) = 0;

    // ---- URL categorisation ----

    virtual CPtr<ZSDKUrlCat> ClassifyUrl(const char* url, const CallOptions& options = {}) = 0;
    // The same, but it returns the result or throws even when it has a context. It has no C function.
    virtual CPtr<ZSDKUrlCat> ClassifyUrlCore(const char* url, const CallOptions& options) = 0;
    virtual CPtr<ZSDKUrlCat> CustomClassifyUrl(const char* url) = 0;

    // Only the preloaded format has a use for `timeToLive`.
    virtual void SaveWebSecCache(const char* path, bool preloadedFormat = false, int32_t timeToLive = 0) = 0;
    virtual void LoadWebSecCache(const char* path) = 0;

    virtual CPtr<ZSDKUrlCatList> GetWebSecCatList() = 0;
    virtual CPtr<ZSDKUrlCatList> GetWebSecCustomCatList() = 0;
    virtual CPtr<ZSDKUrlCatList> GetWebSecLocalCustomCatList() = 0;
    virtual vornstring ValidateLocalCustomCategories(const char* listsUri, const char* definitionsUri) = 0;

    // ---- Anti-virus ----

    // Empty when the scan failed. `isMessage` says that the object is a whole e-mail message.
    virtual CPtr<ZSDKAVScanResultList> ClassifyObject(ZSDKStream* stream, const char* name, bool isMessage = false) = 0;
    virtual bool UpdateAVDefFile() = 0;
    virtual vornstring GetAVSdkVersion() = 0;
    virtual vornstring GetAVScanEngineVersion() = 0;
    virtual vornstring GetAVDefFileVersion(int32_t selector) = 0;
};

}  // namespace VORNSDK

// Starts an engine and leaves the only reference to it in `engine`. Unlike the C interface it throws, and then leaves
// `engine` as it was.
extern "C" VORNSDK_API void CreateMain(const char* configuration, VORNSDK::CPtr<VORNSDK::CMain>& engine);

#include "engine/message_service.hpp"

#include <utility>

#include "kwb/base/trace.hpp"
#include "message/cache/cache_file.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

CPtr<CSession> SessionForMessages(EngineContext& context) {
    if (!context.HasResolver()) {
        throw CLogicError(kErrorInvalidArgument,
                          "vornsdk_gethostbyname function was not set, if you use FreeBSD you must implement it. "
                          "For additional information review the sample code.");
    }
    return context.GetClassificationSession();
}

}  // namespace

MessageService::MessageService(EngineContext& context, CAVEngine& av, RuleSource getRules)
    : caches_(context.StartUpSettings()->Config().cache, context.Stats()),
      senders_(*context.StartUpSettings(), context.Broker(), context.Stats()),
      reports_(context.Broker(), context.Stats()),
      classifier_({.broker = context.Broker(),
                   .stats = context.Stats(),
                   .caches = caches_,
                   .senders = senders_,
                   .av = av,
                   .cpuLimiter = context.CpuLimiter(),
                   .getSession = [&context] { return SessionForMessages(context); },
                   .getRules = std::move(getRules)}) {}

void MessageService::AddToCache(const CClass* result) {
    if (!result) throw CLogicError(kErrorInvalidArgument, "Invalid Class Argument");
    caches_.AddToCache(*result);
}

void MessageService::SaveCache(std::string_view path) {
    kwb::KwbTrace("Dravik CMain::SaveCache - Saving Cache to file.");
    SaveCacheFile(caches_.SpamCache(), std::string(path));
}

void MessageService::LoadCache(std::string_view path) {
    kwb::KwbTrace("Dravik CMain::LoadCache - Loading Cache from file.");
    LoadCacheFile(caches_.SpamCache(), std::string(path));
}

bool MessageService::HandleAntiSpamSyncPoint(const ServiceCycle& cycle) {
    const CSettings& settings = cycle.settings;
    if (!settings.IsAntiSpamEnabled() && !settings.IsVodEnabled()) return false;
    if (!cleaning_.IsDue(settings.Ext().service.shortSyncInterval)) return false;

    kwb::KwbTrace("CMain::ServiceManagerThread() - Clean anti spam cache FP values");
    cleaning_.Begin();
    if (syncPoint_.empty()) {
        kwb::KwbTrace("CMain::ServiceManagerThread() - AntiSpamSyncPoint is empty request syncPoint from resolver.");
        syncPoint_ = cycle.session->GetAntiSpamCacheSyncPoint();
    }
    kwb::KwbTrace("CMain::ServiceManagerThread() - AntiSpamSyncPoint = %s", syncPoint_.c_str());

    const AntiSpamCacheDelta delta = cycle.session->GetAntiSpamCacheDelta(syncPoint_);
    for (const CClassKey& key : delta.items) caches_.SpamCache().RemoveKey({key.kind, key.value});
    syncPoint_ = delta.syncPoint;
    cleaning_.Restart();
    return true;
}

}  // namespace VORNSDK

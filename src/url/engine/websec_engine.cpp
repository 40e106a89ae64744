/*
 * Classifies URLs with a cache that it shares between calls, and keeps that cache in step with the
 * Center's corrections. Each classification is a FamilyWalk of its own, whose inner exceptions
 * become the public ones here. Loading, saving and synchronising meet in the sync point, which
 * tells up to where the corrections have been applied to the entries; a mutex guards it, and a
 * count of running loads holds back its advance.
 */
#include "url/engine/websec_engine.hpp"

#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "settings/ini_download.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/cache_file.hpp"
#include "url/engine/family_walk.hpp"
#include "url/key/tld_provider.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

// Members are built in the order of their declaration, so cache_ has to stay declared before
// families_, which keeps a reference to it and is destroyed first.
CWebSecEngine::CWebSecEngine(const CWebSecSettings& config, CSessionBroker& broker, CStatsCollector& stats)
    : config_(config), stats_(stats), cache_(config.cache, stats), families_(config, cache_, broker, stats) {}

void CWebSecEngine::InitOnce(const CSettings& settings) {
    const kwb::CSyncObjectGuard lock(initLock_);
    if (initialized_) return;
    families_.Start();
    CWebSecTldServiceProvider::Instance().Init(settings);
    StartKitDownloader(settings);
    // Set last, so that a thread which skips InitOnce finds everything started. If a step above
    // throws, the next Init runs them all again.
    initialized_ = true;
    kwb::KwbTrace("CWebSecEngine::Init() - WebSecEngine initialized");
}

void CWebSecEngine::StartKitDownloader(const CSettings& settings) {
    const WebSecExSettings& webSec = settings.Ext().webSec;
    const IniDownload item{.hostList = webSec.replKitUrl,
                           .compressed = false,
                           .fileName = kwb::FormatString("dravik_repl_kit_%d.ini", static_cast<int>(webSec.vendorId)),
                           .period = webSec.replKitRefreshInterval};
    kitDownloader_ = StartIniDownload(item, *this, settings);
}

bool CWebSecEngine::ProcessContent(std::string_view kit) {
    const CPtr<CUrlCatList> names = MakeObject<CUrlCatList>(ReadCategoryDefinitions(kit));
    kwb::KwbTrace("CWebSecEngine::ProcessContent() loaded %d categories", names->GetCount());
    // The list is complete before it is published, so a reader gets either the old names or the
    // new. If reading the kit throws, the old ones stay.
    categoryNames_.Set(names);
    return true;
}

CPtr<CUrlCatList> CWebSecEngine::GetWebSecCatList() const {
    if (CPtr<CUrlCatList> names = categoryNames_.Get()) return names;
    throw CGeneralError(kErrorGeneral, "CWebSecEngine::GetWebSecCatList() - Replacement categories not initialized");
}

CPtr<CUrlCat> CWebSecEngine::ClassifyUrl(const CSettings& settings, const UrlRequest& request) try {
    const kwb::CGaugeScope inProgress(stats_.webSecTotalClassifyUrlCurrRequests);
    const kwb::CCountScope counted(stats_.webSecTotalClassifyUrlRequests);
    FamilyWalk walk(families_, cache_, stats_, settings, request);
    CPtr<CUrlCat> result = CUrlCat::FromRecord(walk.Run(), settings.Ext().webSec);
    if (result->IsUnknown()) ++stats_.webSecTotalUnknown;
    return result;
} catch (const kwb::CUrlException& error) {
    // Other exceptions pass through uncounted here: the walk has already counted a refused suffix
    // and a missing family, which would otherwise count twice.
    ++stats_.webSecTotalClassifyUrlErrors;
    throw CLogicError(kErrorInvalidArgument, error.function + " - " + error.message);
} catch (const CWebSecCacheException& error) {
    ++stats_.webSecTotalClassifyUrlErrors;
    throw CGeneralError(kErrorGeneral, error.what());
}

void CWebSecEngine::SaveWebSecCache(const std::string& path, std::optional<int32_t> preloadedTtl) try {
    // The sync point is read before SaveCache starts. A correction marked during the save
    // therefore lies after the saved point and is fetched again once the file is loaded.
    SaveCache(cache_, path, GetSyncPoint(), preloadedTtl);
} catch (const CWebSecCacheException& error) {
    throw CGeneralError(kErrorGeneral, error.what());
}

void CWebSecEngine::LoadWebSecCache(const std::string& path) try {
    const kwb::CGaugeScope loading(loadsRunning_);
    LoadCache(cache_, path, [this](std::string syncPoint) {
        const std::lock_guard lock(syncPointMutex_);
        syncPoint_ = std::move(syncPoint);
    });
} catch (const CWebSecCacheException& error) {
    throw CGeneralError(kErrorGeneral, error.what());
}

bool CWebSecEngine::MaySynchronizeCache() const {
    return loadsRunning_ == 0 && ZeroLatencyMode{config_.zeroLatencyMode} != ZeroLatencyMode::CacheOnly;
}

// All entries are marked before the sync point moves and before any is asked for again, so that neither a save nor a
// failing request can make a correction go missing.
void CWebSecEngine::SynchronizeCache(CSession& session) {
    if (GetSyncPoint().empty()) MoveSyncPoint("", session.GetWebSecCacheSyncPoint());
    // Read again rather than taken from the session, because a load may have blocked the move
    // above or set a point of its own.
    const std::string syncPoint = GetSyncPoint();
    kwb::KwbTrace("CMain::ServiceManagerThread() - Got sync point %s", syncPoint.c_str());
    const WebSecCacheDelta delta = session.GetWebSecCacheDelta(syncPoint);

    kwb::KwbTrace("CWebSecCache::RemoveList Entered");
    for (const CWebSecDeltaItem& item : delta.items) {
        kwb::KwbTrace("CWebSecCache::RemoveList remove parent %s", item.key.c_str());
        cache_.MarkDeleted(item.key);
    }
    MoveSyncPoint(syncPoint, delta.syncPoint);
    if (session.GetSettings()->Ext().webSec.fpValuesReClassifyEnabled) Reclassify(delta.items);
    kwb::KwbTrace("CWebSecCache::RemoveList Finished");
}

void CWebSecEngine::Reclassify(const CDeltaItems<CWebSecDeltaItem>& corrections) {
    for (const CWebSecDeltaItem& item : corrections) {
        if (!item.reclassify) continue;
        kwb::KwbTrace("CWebSecCache::RemoveList reclassify parent %s", item.key.c_str());
        // Each key gets a fresh request, since ClassifyInCenter may change the one it is given. If
        // it throws, the remaining keys are not asked for, but they have been marked already.
        UrlRequest request{.url = item.key};
        families_.ClassifyInCenter(request, item.key, 0);
    }
}

std::string CWebSecEngine::GetSyncPoint() const {
    const std::lock_guard lock(syncPointMutex_);
    return syncPoint_;
}

// A file loaded meanwhile keeps its own sync point: its entries have yet to meet the corrections.
void CWebSecEngine::MoveSyncPoint(const std::string& from, const std::string& to) {
    const std::lock_guard lock(syncPointMutex_);
    // If a delta was fetched from "A" to "B" and a load has set "F" meanwhile, "F" stays. If the
    // load is still running, "A" stays, and the same corrections can be fetched again.
    if (syncPoint_ == from && loadsRunning_ == 0) syncPoint_ = to;
}

}  // namespace VORNSDK

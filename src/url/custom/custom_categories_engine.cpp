/*
 * Brings up the custom categories on demand and then answers URL lookups from them. EnsureInit
 * prepares the TLD service, the definitions of both sides and finally the managed cache, and sets
 * initialized_ last; calls that need the lists go through Cache(), which throws until then.
 * System-wide definitions arrive through ProcessContent from a downloader, local ones through
 * LoadLocalCCDefFile, and both end up in definitions_, which the cache is built on. Shutdown stops
 * the cache and then drops the downloader.
 */
#include "url/custom/custom_categories_engine.hpp"

#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "settings/ini_download.hpp"
#include "url/custom/list_location.hpp"
#include "url/key/tld_provider.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

using kwb::KwbTrace;

// Its error is fit for the host.
OpenedLocation OpenDefinitionFile(std::string_view location, const CSettings& settings) {
    OpenedLocation opened = OpenLocation(location, settings);
    if (opened.file) return opened;

    KwbTrace(
        "[%s:%d] [CCustomCategoriesEngine::LoadLocalCCDefFile()] Cannot access local custom categories definition file "
        "%s.",
        KWB_HERE, kwb::MaskUrlPasswords(location).c_str());
    return {.error = kwb::FormatString("Cannot access local custom categories definition file [%.*s]. %s",
                                       KWB_SV(location), opened.error.c_str())};
}

LoadedDefinitions ReadDefinitionFile(kwb::IFileAccess& file, std::string_view location) {
    // The trace below reads the list whether or not loaded.error is set, so the loader has to
    // return a list in both cases.
    LoadedDefinitions loaded = LoadUrlCatListFromBuffer(file.ReadAllText());
    KwbTrace(
        "[%s:%d] [CCustomCategoriesEngine::LoadLocalCCDefFile()] Successfully loaded local category definition from "
        "[%s] file, [%d] categories loaded.",
        KWB_HERE, kwb::MaskUrlPasswords(location).c_str(), loaded.list->GetCount());
    return loaded;
}

}  // namespace

// LocalConfig() reads startUpSettings_, so that member must stay declared ahead of definitions_;
// members are initialized in the order of their declaration, not of this list.
CCustomCategoriesEngine::CCustomCategoriesEngine(CPtr<CSettings> startUpSettings, CStatsCollector& stats)
    : startUpSettings_(std::move(startUpSettings)), stats_(stats), definitions_(LocalConfig()) {}

void CCustomCategoriesEngine::EnsureInit(const CPtr<CSettings>& settings) {
    // This first test spares later calls the lock. It is repeated under the lock, because another
    // thread may have finished the work while this one waited.
    if (initialized_ || !(settings->IsCustomCategoriesEnabled() || LocalConfig().enabled)) return;
    const kwb::CSyncObjectGuard lock(initLock_);
    if (initialized_) return;

    CWebSecTldServiceProvider::Instance().Init(*settings);
    if (settings->IsCustomCategoriesEnabled()) StartKitDownloader(*settings);
    // The result is ignored: a definition file that cannot be opened does not keep the feature
    // from starting, and ReloadLocalFiles can try it again later.
    if (LocalConfig().enabled) LoadLocalCCDefFile();
    cache_ = std::make_unique<CWebSecCustomManagedCache>(settings, definitions_, stats_);
    cache_->Start();
    // Must come last. A thread that sees true uses cache_ without the lock, and if a step above
    // throws, the flag stays false and the next call starts over.
    initialized_ = true;
    KwbTrace("[%s:%d] [CCustomCategoriesEngine::EnsureInit()] CustomCategoriesEngine initialized", KWB_HERE);
}

void CCustomCategoriesEngine::Shutdown() noexcept {
    // cache_ is null if EnsureInit never got that far. It is stopped but not destroyed, because
    // initialized_ stays true and Cache() still hands it out.
    if (cache_) cache_->Stop();
    kitDownloader_.reset();
}

CPtr<CUrlCat> CCustomCategoriesEngine::CustomClassifyUrl(std::string_view url) const try {
    // Comes before the counters, so a call refused because the feature is off is not counted as a
    // request.
    const CWebSecCustomCache& cache = Cache();
    ++stats_.webSecTotalCustomClassifyUrlRequests;
    const kwb::CGaugeScope inProgress(stats_.webSecTotalCustomClassifyUrlCurrRequests);
    const kwb::CTickCountScope timed(stats_.webSecTotalCustomClassifyUrlTime);

    Categories categories = cache.Lookup(url, *CWebSecTldServiceProvider::Instance().GetService());
    if (categories.empty()) ++stats_.webSecCustomCategoryTotalUnknown;
    // The size has to be read before the next statement moves the categories away.
    stats_.webSecTotalCustomCategoryReturnedCategories += static_cast<uint32_t>(categories.size());
    return MakeObject<CUrlCat>(std::move(categories));
} catch (const kwb::CUrlException& error) {
    // The gauge and timer scopes have already ended here, since locals of a function try block are
    // destroyed before its handler runs.
    KwbTrace("[%s:%d] [CCustomCategoriesEngine::CustomClassifyUrl(const char*)] Exception caught: %s", KWB_HERE,
             kwb::MaskUrlPasswords(error.message).c_str());
    ++stats_.webSecTotalCustomClassifyUrlErrors;
    throw CLogicError(kErrorInvalidArgument, error.function + " - " + error.message);
}

CPtr<CUrlCatList> CCustomCategoriesEngine::GetWebSecCustomCatList() const {
    if (CPtr<CUrlCatList> list = definitions_.Get(ListSide::SystemWide)) return list;
    throw CGeneralError(kErrorGeneral,
                        "CCustomCategoriesEngine::GetWebSecCustomCatList() - Replacement categories not initialized");
}

CPtr<CUrlCatList> CCustomCategoriesEngine::GetWebSecLocalCustomCatList() const {
    if (CPtr<CUrlCatList> list = definitions_.Get(ListSide::Local)) return list;
    throw CGeneralError(kErrorGeneral,
                        "CCustomCategoriesEngine::GetWebSecLocalCustomCatList() - Categories definitions for local "
                        "custom categories not initialized");
}

std::string CCustomCategoriesEngine::ValidateLocalCustomCategories(const LocalCategoryFiles& files) const {
    CWebSecCustomManagedCache& cache = Cache();
    const OpenedLocation opened = OpenDefinitionFile(files.definitions, *startUpSettings_);
    if (!opened.file) return opened.error;
    const LoadedDefinitions loaded = ReadDefinitionFile(*opened.file, files.definitions);
    if (!loaded.error.empty()) return loaded.error;

    // The candidate definitions live in a local object, so the index is checked against the new
    // file while definitions_ and localDefinitionsTime_ stay as they are.
    CategoryDefinitions candidates(LocalConfig());
    candidates.Set(ListSide::Local, loaded.list);
    std::string error = cache.CheckLocalLists(files.index, candidates);
    if (error.empty()) cache.PrintCache();
    return error;
}

bool CCustomCategoriesEngine::LoadLocalCCDefFile() {
    const std::string& location = LocalConfig().definitionFileUri;
    const kwb::CRefCount<kwb::IFileAccess> file = OpenDefinitionFile(location, *startUpSettings_).file;
    if (!file) return false;

    const int64_t modified = file->GetModifiedTime();
    // An unchanged file counts as success. With 1000 recorded, a file time of 1000 or 900 is
    // skipped and 1001 is loaded.
    if (localDefinitionsTime_ && modified <= *localDefinitionsTime_) {
        KwbTrace(
            "[%s:%d] [CCustomCategoriesEngine::LoadLocalCCDefFile()] Local category definition file [%s] not modified.",
            KWB_HERE, kwb::MaskUrlPasswords(location).c_str());
        return true;
    }
    definitions_.Set(ListSide::Local, ReadDefinitionFile(*file, location).list);
    // Recorded only after the definitions are in place, so that a read that throws is tried again
    // by the next call.
    localDefinitionsTime_ = modified;
    return true;
}

void CCustomCategoriesEngine::ReloadLocalFiles() {
    // Definitions go first, because the lists are checked against them. The lists are reloaded
    // even when the definition file has not changed, as they can change without it.
    if (Cache().HasSystemWideSide() || !LoadLocalCCDefFile()) return;
    Cache().ReloadLocalCache();
    Cache().PrintCache();
}

CWebSecCustomManagedCache& CCustomCategoriesEngine::Cache() const {
    // Reading the atomic flag first is what makes the write to cache_ visible to this thread;
    // cache_ must not be touched before it.
    if (!initialized_) throw CLogicError(kErrorGeneral, "Custom categories feature is disabled.");
    return *cache_;
}

void CCustomCategoriesEngine::StartKitDownloader(const CSettings& settings) {
    if (settings.GetCustomCategoriesReplKitUrl().empty()) {
        KwbTrace("[%s:%d] [CCustomCategoriesEngine::EnsureInit()] Custom categories replacement kit not configured.",
                 KWB_HERE);
        return;
    }
    const IniDownload item{.hostList = settings.GetCustomCategoriesReplKitUrl(),
                           .compressed = true,
                           .fileName = "dravik_custom_cat_repl_kit.ini",
                           .period = settings.GetCustomCategoriesReplKitRefreshInterval()};
    // The downloader is given this engine as its processor, so the engine must outlive it. Being
    // declared after definitions_, it is also destroyed before them.
    kitDownloader_ = StartIniDownload(item, *this, settings);
}

// May run on a download thread before EnsureInit has created the cache, so it must not use cache_.
// It replaces the system-wide definitions as a whole and leaves the local ones alone.
bool CCustomCategoriesEngine::ProcessContent(std::string_view kit) {
    const CPtr<CUrlCatList> list = LoadUrlCatListFromBuffer(kit).list;
    definitions_.Set(ListSide::SystemWide, list);
    KwbTrace(
        "[%s:%d] [CCustomCategoriesEngine::ReplKitProc::ProcessContent()] Successfully loaded system wide category "
        "definition, [%d] categories loaded.",
        KWB_HERE, list->GetCount());
    return true;
}

}  // namespace VORNSDK

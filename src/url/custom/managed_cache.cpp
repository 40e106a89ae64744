/*
 * Merges system-wide and local category lists into one map and installs it for lookups. The
 * constructor loads what is on disk. Later the downloader hands a fetched index to ProcessFile,
 * which fetches the lists without the lock, then takes it, replaces knownFiles_ and lets
 * ApplyChanges choose between a rebuild, an update with deltas and no change. When the index
 * cannot be had, the local lists are still looked at. Rebuild and Update both fill a map that is
 * not yet installed and finish with SetMap. Refusals gather in refusals_ during loading and are
 * flushed once the lock is released.
 */
#include "url/custom/managed_cache.hpp"

#include <algorithm>

#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/replacing_file.hpp"
#include "kwb/net/url_masking.hpp"
#include "settings/download_options.hpp"
#include "url/custom/line_reader.hpp"
#include "url/custom/local_lists.hpp"
#include "url/key/tld_provider.hpp"

namespace VORNSDK {
namespace {

using kwb::KwbTrace;

void TraceCycle(const char* text) {
    KwbTrace("[%s:%d] [CWebSecCustomManagedCache::ProcessContent()] %s", KWB_HERE, text);
}

// A notice of its own beside that of the list cut at its bound.
void TellOfExpressionsTooLarge(const ListEditor& editor, const std::string& path, const char* caller,
                               kwb::HostNotices& refusals) {
    if (editor.ExpressionsTooLarge() == 0) return;
    refusals.Report(
        "expressions too large in " + path,
        kwb::FormatString("[%s:%d] [CWebSecCustomCache::%s()] File %s holds %zu expressions that compile to "
                          "more than %zu bytes: they are refused",
                          KWB_HERE, caller, path.c_str(), editor.ExpressionsTooLarge(), kwb::CPCRE::kMaxCompiledSize));
}

// False when the file cannot be read. One whose expressions pass their bound is kept up to the line that passed it, as
// it then stands. `caller` is for the traces.
bool ApplyListFile(ListEditor& editor, const std::string& path, const char* caller, kwb::HostNotices& refusals) try {
    // The handlers below belong to the whole function, so an exception from opening the file ends
    // there too. They can use the parameters but not `file`, which is destroyed before they run.
    kwb::CFile file(path, "r");
    editor.StartList();
    ForEachLine(file, [&](std::string_view line) {
        // A faulty line is traced and passed over, and reading goes on. The error text is masked
        // because it may quote a URL that holds a password.
        if (const std::optional<std::string> error = editor.ProcessUrlLine(line)) {
            KwbTrace("[%s:%d] [CWebSecCustomCache::%s()] Error processing line in file %s. Error: %s", KWB_HERE, caller,
                     path.c_str(), kwb::MaskUrlPasswords(*error).c_str());
        }
    });
    TellOfExpressionsTooLarge(editor, path, caller, refusals);
    return true;
} catch (const ListTooLarge& refusal) {
    // The file counts as read although it was cut. With false, LoadSystemWide would drop the copy
    // from knownFiles_, and fetching it again could bring the same oversized list.
    refusals.Report(path, kwb::FormatString("[%s:%d] [CWebSecCustomCache::%s()] File %s is read no further: %s",
                                            KWB_HERE, caller, path.c_str(), refusal.what()));
    TellOfExpressionsTooLarge(editor, path, caller, refusals);
    return true;
} catch (const std::exception&) {
    KwbTrace("[%s:%d] [CWebSecCustomCache::%s()] Exception caught while processing file %s", KWB_HERE, caller,
             path.c_str());
    return false;
}

}  // namespace

// Rebuild passes "Loading" and "loaded", so the traces read "Loading system wide custom
// categories." and "Successfully loaded system wide custom categories." `function` names the
// caller in those two, while `fileFunction` goes to ApplyListFile for the traces about single
// files. The callers fill the fields by position, so their order matters.
struct CWebSecCustomManagedCache::LoadKind {
    const char* function;
    const char* fileFunction;
    const char* begun;
    const char* done;
};

// The base class is initialized first and may still read `settings`. After the move into settings_
// the parameter must not be used, which is why folder_ reads settings_, a member declared before
// it.
CWebSecCustomManagedCache::CWebSecCustomManagedCache(CPtr<CSettings> settings, const ICategoryValidator& validator,
                                                     CStatsCollector& stats)
    : CWebSecCustomCache(settings->Config().webSec.custom, stats),
      settings_(std::move(settings)),
      validator_(validator),
      folder_(settings_->Config().folders.temp) {
    // Must come before Rebuild, which reads knownFiles_ and skips the system-wide side while
    // downloader_ is null. No lock is needed here, as the downloader is not started before
    // Start().
    if (settings_->IsCustomCategoriesEnabled()) SetUpSystemWideLists();
    Rebuild();
    refusals_.Flush();
    PrintCache();
    KwbTrace("[%s:%d] [CWebSecCustomCache::Init()] WebSec Custom Categories cache initialized", KWB_HERE);
}

void CWebSecCustomManagedCache::Start() {
    if (downloader_) downloader_->Start();
}

void CWebSecCustomManagedCache::Stop() noexcept {
    // The destructor calls this too, because the downloader holds a bare pointer to this object as
    // its processor.
    if (downloader_) downloader_->Stop();
}

void CWebSecCustomManagedCache::UpdateNow() {
    if (downloader_) downloader_->DownloadNow();
}

void CWebSecCustomManagedCache::ReloadLocalCache() {
    // Declared ahead of the guard on purpose: locals are destroyed in reverse order, so the guard
    // lets go of the lock before this runs.
    const kwb::CScopeExit tell([this] { refusals_.Flush(); });  // Once the lock is free.
    const kwb::CSyncObjectGuard guard(lock_);
    if (HaveLocalListsChanged()) Rebuild();
}

std::string CWebSecCustomManagedCache::CheckLocalLists(std::string_view indexLocation,
                                                       const ICategoryValidator& definitions) const {
    // A scratch map that is dropped on return. Neither lock_ nor refusals_ is touched, so a trial
    // leaves no mark on the installed lists or on the notices to the host.
    const kwb::CRefCount<CustomUrlMap> map = CreateNewMap();
    const auto tlds = CWebSecTldServiceProvider::Instance().GetService();
    ListEditor editor(*map, {definitions, ListSide::Local}, *tlds);
    return LoadLocalCache(editor, indexLocation.empty() ? LocalConfig().uri : indexLocation, *settings_).error;
}

void CWebSecCustomManagedCache::PrintCache() {
    // The dump lies in the persistent folder, so the folder must be usable before a path in it is
    // written.
    if (DumpFileName().empty() || !folder_.Prepare()) return;

    const kwb::CSyncObjectGuard guard(lock_);
    const std::string path = folder_.PathOf(DumpFileName());
    KwbTrace("[%s:%d] [CWebSecCustomCache::PrintCache(string&)] Dumping cache to file %s", KWB_HERE, path.c_str());
    try {
        // A failed write costs the dump and no more: it is traced, and the installed map stays in
        // use.
        kwb::WriteWholeFile(path, GetMap()->Dump());
    } catch (const kwb::CFile::CException&) {
        KwbTrace("[%s:%d] [CWebSecCustomCache::PrintCache(string&)] Failed to open/create file %s", KWB_HERE,
                 path.c_str());
    }
}

void CWebSecCustomManagedCache::SetUpSystemWideLists() {
    const std::string& indexUrl = settings_->GetCustomCategoriesUrl();
    baseUrl_ = GetUrlWithoutFileFromUrl(indexUrl);
    if (baseUrl_.empty()) {
        KwbTrace("[%s:%d] [CWebSecCustomManagedCache::Init()] Illegal Custom Category URL [%s]", KWB_HERE,
                 kwb::MaskUrlPasswords(indexUrl).c_str());
    }
    // Without a usable folder knownFiles_ stays empty, and the first Rebuild finds no system-wide
    // copies to load.
    if (folder_.Prepare()) knownFiles_ = LoadLocalySavedIndexFile(folder_.PathOf(kSavedIndexName));

    kwb::http::RecurrentDownloadOptions options = RecurrentDownloadDefaults(*settings_);
    options.processor = this;
    options.hostList = indexUrl;
    options.persistentPath = options.tempDirectory + "dravik_custom_cat.index";
    options.name = "ccindex";
    options.period = settings_->GetCustomCategoriesRefreshInterval();
    downloader_ = std::make_unique<kwb::http::CStaticRecurrentDownloader>(std::move(options));
}

bool CWebSecCustomManagedCache::ProcessFile(kwb::CFile& index) {
    // A list may change while the index does not, so the index must never be answered with "not modified".
    downloader_->ExchangeLastModified({});

    // When the folder cannot be used, nothing is fetched or cleaned, but the local lists are still
    // checked below.
    const bool folderIsOurs = folder_.Prepare();
    const std::optional<ListChanges> changes = folderIsOurs ? FetchLists(index) : std::nullopt;

    const kwb::CScopeExit tell([this] { refusals_.Flush(); });  // Once the lock is free.
    const kwb::CSyncObjectGuard guard(lock_);
    if (changes) {
        // Has to precede ApplyChanges: a rebuild there loads the paths in knownFiles_, and would
        // otherwise miss the lists just fetched.
        knownFiles_ = changes->files;
        SaveIndexFileLocaly(knownFiles_, folder_.PathOf(kSavedIndexName));
        TraceCycle("Successfully downloaded system wide custom categories files.");
    } else {
        TraceCycle(
            "Error occurred while downloading system wide custom categories files. System wide custom categories will "
            "not be updated.");
    }
    // After a failed fetch an empty set of changes goes in, so that a change in the local lists
    // still leads to a rebuild.
    ApplyChanges(changes.value_or(ListChanges()));
    // PrintCache takes lock_ again on the thread that already holds it, so this relies on a mutex
    // that its owner can lock twice.
    PrintCache();
    // Comes after ApplyChanges, which may have removed unreadable copies from knownFiles_. Their
    // files are then no longer on the kept list.
    if (folderIsOurs) CleanCache();
    return changes.has_value();
}

// The administrator's changes must not wait for somebody else's server to come back.
void CWebSecCustomManagedCache::ProcessNotDownloaded(int32_t /*status*/) {
    ReloadLocalCache();
    PrintCache();
}

std::optional<ListChanges> CWebSecCustomManagedCache::FetchLists(kwb::CFile& index) {
    std::vector<std::string> lines;
    ForEachLine(index, [&](std::string_view line) { lines.emplace_back(line); });
    const UrlFilesMode mode = settings_->GetCustomCategoriesUrlFilesMode();
    const auto files = ParseListIndex(lines, baseUrl_, mode);
    if (!files) return std::nullopt;

    // The guard lives just as long as the copy is being made. The fetch below works on that copy,
    // so lookups of local changes need not wait for the network.
    const OrderdFileList known = [&] {
        const kwb::CSyncObjectGuard guard(lock_);
        return knownFiles_;
    }();
    // The comparison is strict. With an interval of 60 minutes and a last full refresh at 12:00, a
    // cycle at exactly 13:00 asks for changed files and one a moment later for all. The count
    // starts when the cache is made.
    const bool inFull = kwb::Clock::Since(lastFullRefresh_) > settings_->GetCustomCategoriesFullRefreshInterval();
    const auto refresh = inFull ? ListFetcher::Refresh::AllFiles : ListFetcher::Refresh::ChangedFiles;
    std::optional<ListChanges> changes = ListFetcher(*downloader_, folder_, mode).Fetch(*files, known, refresh);
    // Moved on after a success alone, so a full refresh that failed is tried in full again by the
    // next cycle.
    if (changes && inFull) lastFullRefresh_ = kwb::Clock::Now();
    return changes;
}

// The log names a local change ahead of any in delta mode.
void CWebSecCustomManagedCache::ApplyChanges(const ListChanges& changes) {
    // The branches run from the widest reason to the narrowest. A rebuild reads the local lists
    // and the whole of knownFiles_, deltas included, so an earlier branch loses nothing that a
    // later one would have applied.
    const bool snapshots = settings_->GetCustomCategoriesUrlFilesMode() == UrlFilesMode::Snapshot;
    if (snapshots && changes.needsRebuild) {
        TraceCycle("Working in snapshot mode and changes found. Refreshing the custom category whole cache.");
        Rebuild();
    } else if (HaveLocalListsChanged()) {
        TraceCycle("Local files changed. Refreshing the whole custom category cache.");
        Rebuild();
    } else if (changes.needsRebuild) {
        TraceCycle(
            "Working in delta mode, changes found and snapshot changed. Refreshing the whole custom category cache.");
        Rebuild();
    } else if (!changes.appended.empty()) {
        TraceCycle("Working in delta mode and changes found. Updating existent custom category cache.");
        Update(changes.appended);
    } else {
        TraceCycle("No update for custom category was found.");
    }
}

bool CWebSecCustomManagedCache::HaveLocalListsChanged() {
    // Local lists that are switched off do not count as changed, and their location is not looked
    // at.
    return LocalConfig().enabled && IsLocalCCChanged(localListsTime_, LocalConfig().uri, *settings_);
}

void CWebSecCustomManagedCache::Rebuild() {
    const kwb::CRefCount<CustomUrlMap> map = CreateNewMap();
    // The system-wide lists go in first and the local ones after them, into the same map. An
    // exception before SetMap leaves the map installed so far in place.
    LoadSystemWide(*map, knownFiles_.Paths(), {"LoadGeneralCache", "LoadCache", "Loading", "loaded"});
    if (LocalConfig().enabled) {
        const auto tlds = CWebSecTldServiceProvider::Instance().GetService();
        ListEditor editor(*map, {validator_, ListSide::Local}, *tlds);
        const LocalListsResult result = LoadLocalCache(editor, LocalConfig().uri, *settings_, &refusals_);
        // If 100 is held and the newest list is then deleted, so that the rest yield 80, the value
        // stays 100.
        localListsTime_ = std::max(localListsTime_, result.newestTime);
    }
    SetMap(map);
}

void CWebSecCustomManagedCache::Update(const std::vector<std::string>& deltas) {
    // The deltas are applied to a copy, so the installed map does not change under a lookup that
    // is reading it.
    const auto map = kwb::MakeRef<CustomUrlMap>(*GetMap());
    LoadSystemWide(*map, deltas, {"UpdateCache", "UpdateCache", "Updating", "updated"});
    SetMap(map);
}

// A copy that cannot be read is forgotten, so that the next cycle fetches it in full.
void CWebSecCustomManagedCache::LoadSystemWide(CustomUrlMap& map, std::vector<std::string> paths,
                                               const LoadKind& kind) {
    if (!HasSystemWideSide()) {
        KwbTrace("[%s:%d] [CWebSecCustomManagedCache::%s()] System wide custom categories disabled.", KWB_HERE,
                 kind.function);
        return;
    }
    KwbTrace("[%s:%d] [CWebSecCustomManagedCache::%s()] %s system wide custom categories.", KWB_HERE, kind.function,
             kind.begun);
    // Held in a local for as long as the editor lives, since the editor is given a bare reference.
    const auto tlds = CWebSecTldServiceProvider::Instance().GetService();
    ListEditor editor(map, {validator_, ListSide::SystemWide}, *tlds);
    // `paths` is a copy of its own. Rebuild passes knownFiles_.Paths(), and Remove changes that
    // very vector, which would upset a loop running over it.
    for (const std::string& path : paths) {
        if (!ApplyListFile(editor, path, kind.fileFunction, refusals_)) knownFiles_.Remove(path);
    }
    KwbTrace("[%s:%d] [CWebSecCustomManagedCache::%s()] Successfully %s system wide custom categories.", KWB_HERE,
             kind.function, kind.done);
}

void CWebSecCustomManagedCache::CleanCache() const {
    // The saved index and the dump share the folder with the lists but are not in knownFiles_, so
    // they have to be named here or they would be deleted.
    std::vector<std::string> kept = knownFiles_.Paths();
    kept.emplace_back(kSavedIndexName);
    kept.push_back(DumpFileName());
    folder_.CleanCache(kept);
}

}  // namespace VORNSDK

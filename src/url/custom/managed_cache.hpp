#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/host_notices.hpp"
#include "kwb/http/recurrent_downloader.hpp"
#include "kwb/platform/clock.hpp"
#include "kwb/threads/mutex.hpp"
#include "settings/settings.hpp"
#include "url/custom/custom_cache.hpp"
#include "url/custom/list_fetcher.hpp"

namespace VORNSDK {

// Keeps the map current with the system-wide lists, which it downloads, and with the local ones. Thread-safe, except
// for Start and Stop. The top-level domains must have been loaded.
class CWebSecCustomManagedCache final : public CWebSecCustomCache, private kwb::http::PostDownloadProcessor {
public:
    // Loads the local lists and the copies that an earlier run has left. The validator must outlive the cache.
    CWebSecCustomManagedCache(CPtr<CSettings> settings, const ICategoryValidator& validator, CStatsCollector& stats);
    ~CWebSecCustomManagedCache() override { Stop(); }

    // As the settings had it when the cache was made.
    bool HasSystemWideSide() const { return downloader_ != nullptr; }

    // The thread that calls UpdateNow at once and after each refresh interval.
    void Start();
    void Stop() noexcept;

    // Downloads the index and what has changed of its lists, and looks at the local lists too. Does nothing while
    // the system-wide side is switched off.
    void UpdateNow();

    // Rebuilds the map if the local lists have changed.
    void ReloadLocalCache();

    // Tries other local lists, or the configured ones for the empty location, without installing them. Returns the
    // last fault; empty when there is none.
    std::string CheckLocalLists(std::string_view indexLocation, const ICategoryValidator& definitions) const;

    // Writes the installed map to the debug dump, if one is configured.
    void PrintCache();

private:
    // The words of the traces.
    struct LoadKind;

    const LocalCustomCategoriesConfig& LocalConfig() const { return settings_->Config().webSec.localCustom; }
    const std::string& DumpFileName() const { return settings_->Config().webSec.custom.debugCacheDumpFileName; }

    void SetUpSystemWideLists();
    bool ProcessFile(kwb::CFile& index) override;
    void ProcessNotDownloaded(int32_t status) override;
    std::optional<ListChanges> FetchLists(kwb::CFile& index);

    // These need `lock_`.
    void ApplyChanges(const ListChanges& changes);
    bool HaveLocalListsChanged();
    void Rebuild();
    void Update(const std::vector<std::string>& deltas);
    void LoadSystemWide(CustomUrlMap& map, std::vector<std::string> paths, const LoadKind& kind);
    void CleanCache() const;

    const CPtr<CSettings> settings_;
    const ICategoryValidator& validator_;
    const PersistentFolder folder_;

    // Only the download cycle uses these.
    std::string baseUrl_;
    kwb::Clock::TimePoint lastFullRefresh_ = kwb::Clock::Now();

    kwb::KWBMutex lock_;  // Held while a map is built for installing, but not while lists are downloaded.
    OrderdFileList knownFiles_;
    int64_t localListsTime_ = 0;  // The newest modification seen of the local index and its lists; never lowered.
    kwb::HostNotices refusals_;

    std::unique_ptr<kwb::http::CStaticRecurrentDownloader> downloader_;
};

}  // namespace VORNSDK

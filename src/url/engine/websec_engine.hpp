#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "kwb/base/atomic_ref.hpp"
#include "kwb/http/recurrent_downloader.hpp"
#include "url/engine/family_source.hpp"
#include "url/model/url_cat.hpp"
#include "url/model/url_cat_list.hpp"

namespace VORNSDK {

// Places URLs in the Center's categories, and knows their names. Thread-safe.
class CWebSecEngine final : private kwb::http::PostDownloadProcessor {
public:
    // Starts nothing, but the cache can be loaded and saved at once. All three arguments must outlive the engine.
    CWebSecEngine(const CWebSecSettings& config, CSessionBroker& broker, CStatsCollector& stats);

    // Fetches the public suffixes and the category names and starts the threads, unless that has been done.
    // `settings` are those of a session that has logged in.
    void Init(const CSettings& settings) {
        if (!initialized_) InitOnce(settings);
    }

    // Shut-down: the first before the broker's transport stops, the second after it.
    void StopRequests() noexcept { families_.Stop(); }
    void Shutdown() noexcept { kitDownloader_.reset(); }

    // Throws CLogicError 3 for a URL that is refused, and in the waiting mode the errors of the session.
    CPtr<CUrlCat> ClassifyUrl(const CSettings& settings, const UrlRequest& request);

    // Throws CGeneralError 1 until the names have arrived.
    CPtr<CUrlCatList> GetWebSecCatList() const;

    // See cache_file.hpp. Both throw CGeneralError 1.
    void SaveWebSecCache(const std::string& path, std::optional<int32_t> preloadedTtl);
    void LoadWebSecCache(const std::string& path);

    // False in the mode that never asks the Center, and while a file is being loaded.
    bool MaySynchronizeCache() const;
    // Marks what the Center has corrected since the last call, or since the loaded file was saved.
    void SynchronizeCache(CSession& session);

private:
    void InitOnce(const CSettings& settings);
    void StartKitDownloader(const CSettings& settings);
    bool ProcessContent(std::string_view kit) override;

    std::string GetSyncPoint() const;
    void MoveSyncPoint(const std::string& from, const std::string& to);
    void Reclassify(const CDeltaItems<CWebSecDeltaItem>& corrections);

    const CWebSecSettings& config_;
    CStatsCollector& stats_;
    CWebSecCache cache_;
    FamilySource families_;

    std::atomic<bool> initialized_{false};
    kwb::KWBMutex initLock_;

    std::atomic<int> loadsRunning_{0};
    mutable std::mutex syncPointMutex_;
    std::string syncPoint_;

    kwb::CAtomicRef<CUrlCatList> categoryNames_;
    std::unique_ptr<kwb::http::CStaticRecurrentDownloader> kitDownloader_;
};

}  // namespace VORNSDK

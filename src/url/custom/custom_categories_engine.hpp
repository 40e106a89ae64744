#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "url/custom/category_definitions.hpp"
#include "url/custom/managed_cache.hpp"
#include "url/model/url_cat.hpp"

namespace VORNSDK {

struct LocalCategoryFiles {
    std::string_view index;  // Empty for the configured one.
    std::string_view definitions;
};

// The categories that an installation defines itself, and the URLs in them. Thread-safe, except where it says
// otherwise.
class CCustomCategoriesEngine final : private kwb::http::PostDownloadProcessor {
public:
    // Needs only the configuration, and starts nothing.
    CCustomCategoriesEngine(CPtr<CSettings> startUpSettings, CStatsCollector& stats);

    // Loads the definitions and the lists and starts to keep them current, once, by the first settings that switch
    // either side on. Until then, all that needs the lists throws CLogicError 1.
    void EnsureInit(const CPtr<CSettings>& settings);
    // Joins the download threads, when no other call is under way.
    void Shutdown() noexcept;

    // Throws CLogicError 3 for a text that is no URL.
    CPtr<CUrlCat> CustomClassifyUrl(std::string_view url) const;

    // Both throw CGeneralError 1 while there are no definitions.
    CPtr<CUrlCatList> GetWebSecCustomCatList() const;
    CPtr<CUrlCatList> GetWebSecLocalCustomCatList() const;

    // What is wrong with these files, if anything. Installs nothing.
    std::string ValidateLocalCustomCategories(const LocalCategoryFiles& files) const;

    // These two install the configured local files if they have changed. One thread at a time, after EnsureInit.
    // The definitions; false when their file cannot be opened.
    bool LoadLocalCCDefFile();
    // The definitions and the lists, unless there are system-wide lists, whose download thread looks at the local ones.
    void ReloadLocalFiles();

private:
    const LocalCustomCategoriesConfig& LocalConfig() const { return startUpSettings_->Config().webSec.localCustom; }
    CWebSecCustomManagedCache& Cache() const;

    void StartKitDownloader(const CSettings& settings);
    bool ProcessContent(std::string_view kit) override;

    const CPtr<CSettings> startUpSettings_;
    CStatsCollector& stats_;
    CategoryDefinitions definitions_;
    std::optional<int64_t> localDefinitionsTime_;

    kwb::KWBMutex initLock_;
    std::atomic<bool> initialized_{false};  // Publishes the two members below.
    std::unique_ptr<kwb::http::CStaticRecurrentDownloader> kitDownloader_;
    std::unique_ptr<CWebSecCustomManagedCache> cache_;
};

}  // namespace VORNSDK

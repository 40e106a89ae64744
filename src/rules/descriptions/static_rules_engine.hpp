#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "kwb/base/atomic_ref.hpp"
#include "kwb/http/recurrent_downloader.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// The Center's descriptions of its rules, for hosts that explain a verdict. They play no part in matching.
// Thread-safe, except for Shutdown.
class CVORNStaticRulesEngine final : private kwb::http::PostDownloadProcessor {
public:
    // The answer of both getters while no description is loaded.
    static constexpr char kNoList[] = " ";

    // The first call downloads the description, or reads the copy of an earlier run, and starts to keep it current.
    void EnsureInit(const CSettings& settings);
    void Shutdown() noexcept { downloader_.reset(); }

    // "Tag Type Expression Score Description"; empty for an unknown tag.
    std::string GetQVRuleDefinition(std::string_view tag) const;
    // A line for each rule, ordered by tag.
    std::string GetQVRulesDefinitionList() const;

private:
    using CRuleList = std::map<std::string, std::string, std::less<>>;

    void StartDownloader(const CSettings& settings);
    bool ProcessContent(std::string_view text) override;

    kwb::CAtomicRef<const CRuleList, std::shared_ptr<const CRuleList>> rules_;
    std::mutex initMutex_;
    bool initialized_ = false;
    std::unique_ptr<kwb::http::CStaticRecurrentDownloader> downloader_;
};

}  // namespace VORNSDK

/*
 * Keeps downloaded copies of the two named local rule files and of the free-mail configuration. A
 * local rule file is fetched once on the caller's thread and then by its running downloader, whose
 * content goes through ProcessContent into the local folder. The free-mail downloader is never
 * started here and fetches only when UpdateFreemail is called. Both kinds are replaced when their
 * URL setting changes.
 */
#include "rules/store/rule_downloads.hpp"

#include <string>
#include <utility>

#include "kwb/base/trace.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/replacing_file.hpp"
#include "rules/store/families.hpp"
#include "rules/store/local_folder.hpp"
#include "settings/download_options.hpp"

namespace VORNSDK {
namespace {

using kwb::http::CStaticRecurrentDownloader;
using kwb::http::RecurrentDownloadOptions;

RecurrentDownloadOptions OptionsFor(const CSettings& settings, const std::string& urls, std::string persistentPath) {
    RecurrentDownloadOptions options = RecurrentDownloadDefaults(settings);
    options.hostList = urls;
    options.persistentPath = std::move(persistentPath);
    options.name = "tld";
    return options;
}

// The rules go on with the copy they have.
void TryDownload(CStaticRecurrentDownloader& downloader) try {
    // Failures end here as a trace. The constructor of LocalRuleFile relies on that: after a
    // failed first download it still goes on to start the recurrent one.
    downloader.DownloadNow();
} catch (const std::exception& error) {
    kwb::KwbTrace("CStaticRecurrentDownloader::DownloadNow() - %s", error.what());
}

}  // namespace

// The downloader keeps its own copy in TempDir, because every file in the local folder is read as rules.
class RuleDownloads::LocalRuleFile : private kwb::http::PostDownloadProcessor {
public:
    static void Follow(std::unique_ptr<LocalRuleFile>& file, const CSettings& settings, const std::string& url,
                       const char* name) {
        const bool wanted = settings.IsLocalViewEnabled() && !url.empty() && !settings.GetCustomRulesFilePath().empty();
        // When the URL changes from A to B, this line ends the downloader for A and the next one
        // creates that for B. The old one goes first, so the two never write the same file side by
        // side. With an unchanged URL neither line does anything.
        if (file && (!wanted || file->url_ != url)) file = nullptr;
        if (wanted && !file) file = std::make_unique<LocalRuleFile>(settings, url, name);
    }

    LocalRuleFile(const CSettings& settings, const std::string& url, const char* name)
        : url_(url), folder_(settings.GetCustomRulesFilePath()), name_(name), downloader_(Options(settings)) {
        TryDownload(downloader_);
        downloader_.Start();
    }

private:
    RecurrentDownloadOptions Options(const CSettings& settings) {
        RecurrentDownloadOptions options = OptionsFor(settings, url_, settings.Config().folders.temp + "drav_" + name_);
        // The downloader keeps this pointer, so the object must stay at its address; the owning
        // unique_ptr sees to that.
        options.processor = this;
        options.persistentFallback = false;
        return options;
    }

    bool ProcessContent(std::string_view rules) override {
        // Done for each new content, so a folder that was removed in the meantime is made again.
        kwb::KWBDirectoryUtils::MakeDirRecursive(folder_);
        kwb::WriteWholeFile(folder_ + name_, rules);
        return true;
    }

    bool ProcessFile(kwb::CFile&) override { return true; }

    const std::string url_;
    const std::string folder_;
    const std::string name_;
    // Declared last on purpose. Options reads `url_` and `name_` while this is being constructed,
    // and on destruction the downloader goes first, while the strings that ProcessContent uses
    // still exist.
    CStaticRecurrentDownloader downloader_;
};

class RuleDownloads::Freemail {
public:
    explicit Freemail(const CSettings& settings)
        : urls(settings.Ext().rules.freemailConfigUrls), downloader(Options(settings)) {}

    // Stands before `downloader`, whose options are built from it.
    const std::string urls;
    CStaticRecurrentDownloader downloader;

private:
    RecurrentDownloadOptions Options(const CSettings& settings) const {
        RecurrentDownloadOptions options = OptionsFor(settings, urls, FreemailPath(settings));
        // The eval engine's Compile loads the file with this same key, so the two have to change
        // together.
        options.scrambleKey = settings.Config().secrets.staticContentKey;
        options.followsActivity = false;
        return options;
    }
};

// Constructor and destructor are defined here because the unique_ptr members need the complete
// nested classes, which the header only declares.
RuleDownloads::RuleDownloads() = default;
RuleDownloads::~RuleDownloads() = default;

void RuleDownloads::FollowLocalRuleFiles(const CSettings& settings) {
    LocalRuleFile::Follow(systemWideRules_, settings, settings.GetSWCustomRulesDistributionUrl(), kSystemWideRulesFile);
    LocalRuleFile::Follow(customRules_, settings, settings.GetLocalCustomRulesDistributionUrl(), kCustomRulesFile);
}

void RuleDownloads::UpdateFreemail(const CSettings& settings) {
    // The downloader is kept as long as the URLs stay the same; the request below is made in
    // either case.
    if (!freemail_ || freemail_->urls != settings.Ext().rules.freemailConfigUrls)
        freemail_ = std::make_unique<Freemail>(settings);
    TryDownload(freemail_->downloader);
}

// Drops the two downloaders that were started. `freemail_` can stay, as it works only when asked.
// A later FollowLocalRuleFiles creates the local ones anew and downloads at once.
void RuleDownloads::Stop() noexcept {
    systemWideRules_ = nullptr;
    customRules_ = nullptr;
}

}  // namespace VORNSDK

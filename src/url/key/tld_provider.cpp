#include "url/key/tld_provider.hpp"

#include "kwb/http/scramble.hpp"
#include "settings/download_options.hpp"

namespace VORNSDK {
namespace {

constexpr char kBuiltInList[] =
#include "public_suffixes.inc"
    ;

// The list is scrambled as it is served, and stays so in the stored copy.
class ListInstaller final : public kwb::http::PostDownloadProcessor {
public:
    ListInstaller(kwb::CShardedRef<const CEffectiveTldService>& service, std::string_view key)
        : service_(service), key_(key) {}

    bool ProcessContent(std::string_view data) override {
        service_.Set(kwb::MakeRef<CEffectiveTldService>(kwb::http::ScrambleXor(std::string(data), key_)));
        return true;
    }

private:
    kwb::CShardedRef<const CEffectiveTldService>& service_;
    const std::string_view key_;
};

}  // namespace

CWebSecTldServiceProvider::CWebSecTldServiceProvider() : builtIn_(kwb::MakeRef<CEffectiveTldService>(kBuiltInList)) {
    service_.Set(builtIn_);
}

void CWebSecTldServiceProvider::Init(const CSettings& settings) {
    const kwb::CSyncObjectGuard lock(loadLock_);
    if (SourceOf(settings) != source_) LoadTldList(settings);
}

void CWebSecTldServiceProvider::LoadTldList(const CSettings& settings) {
    const kwb::CSyncObjectGuard lock(loadLock_);
    const std::optional<Source> source = SourceOf(settings);
    if (source != source_) lastModified_.clear();
    if (source) {
        Download(*source, settings);
    } else {
        service_.Set(builtIn_);
    }
    source_ = source;
}

std::optional<CWebSecTldServiceProvider::Source> CWebSecTldServiceProvider::SourceOf(const CSettings& settings) {
    const WebSecExSettings& webSec = settings.Ext().webSec;
    if (!webSec.tldListEnabled) return std::nullopt;
    return Source{.urls = webSec.tldListUrls, .storedCopy = settings.Config().folders.temp + "dravik_tld.dat"};
}

// The provider outlives every engine, so each download goes by the proxy and the resolver of the one that asks.
void CWebSecTldServiceProvider::Download(const Source& source, const CSettings& settings) {
    ListInstaller installer(service_, settings.Config().secrets.staticContentKey);
    kwb::http::RecurrentDownloadOptions options = RecurrentDownloadDefaults(settings);
    options.processor = &installer;
    options.hostList = source.urls;
    options.pathSuffix = ".1";
    options.compressed = true;
    options.persistentPath = source.storedCopy;
    options.name = "tld";

    kwb::http::CStaticRecurrentDownloader downloader(std::move(options));
    downloader.ExchangeLastModified(std::exchange(lastModified_, {}));
    downloader.RunGuardedCycle();
    lastModified_ = downloader.ExchangeLastModified({});
}

}  // namespace VORNSDK

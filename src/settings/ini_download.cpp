#include "settings/ini_download.hpp"

#include "settings/download_options.hpp"

namespace VORNSDK {

std::unique_ptr<kwb::http::CStaticRecurrentDownloader> StartIniDownload(const IniDownload& item,
                                                                        kwb::http::PostDownloadProcessor& processor,
                                                                        const CSettings& settings) {
    kwb::http::RecurrentDownloadOptions options = RecurrentDownloadDefaults(settings);
    options.processor = &processor;
    options.hostList = item.hostList;
    options.compressed = item.compressed;
    options.persistentPath = options.tempDirectory + item.fileName;
    options.name = "ini";
    options.period = item.period;

    auto downloader = std::make_unique<kwb::http::CStaticRecurrentDownloader>(std::move(options));
    downloader->RunGuardedCycle();
    downloader->Start();
    return downloader;
}

}  // namespace VORNSDK

#pragma once

#include <memory>
#include <string>

#include "kwb/http/recurrent_downloader.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

struct IniDownload {
    std::string hostList;
    bool compressed;
    std::string fileName;  // Of its copy in the temporary folder.
    kwb::Milliseconds period;
};

// Hands the text, or else the copy of an earlier run, to the processor before it returns. The downloader's thread then
// keeps it current.
std::unique_ptr<kwb::http::CStaticRecurrentDownloader> StartIniDownload(const IniDownload& item,
                                                                        kwb::http::PostDownloadProcessor& processor,
                                                                        const CSettings& settings);

}  // namespace VORNSDK

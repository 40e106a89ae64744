#pragma once

#include "kwb/http/recurrent_downloader.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// The proxy and the time-outs of every download.
inline kwb::http::DownloaderOptions DownloadTransport(const CSettings& settings) {
    const ConnectionConfig& connection = settings.Config().connection;
    return {.proxy = connection.proxy, .timeouts = connection.timeouts};
}

// What all recurrent downloads share. The owner adds what its item is called and where it goes.
inline kwb::http::RecurrentDownloadOptions RecurrentDownloadDefaults(const CSettings& settings) {
    return {.transport = DownloadTransport(settings),
            .tempDirectory = settings.Config().folders.temp,
            .followsActivity = settings.IsSleepModeEnabled()};
}

}  // namespace VORNSDK

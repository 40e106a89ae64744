#pragma once

#include <string>

#include "standins/center/center.hpp"
#include "standins/downloads/av_publisher.hpp"
#include "standins/downloads/download_server.hpp"

namespace standin {

// The stand-ins, knowing just enough for the samples of the example host. None of it is real threat data.
class Scenario {
public:
    Scenario();

    // The configuration that makes an engine use them.
    std::string Config() const;

private:
    void TeachMessages();
    void PublishRules();
    void TeachAddresses();
    void PublishVirusDefinitions();
    void TeachUrls();

    Center center_{{.logRequests = false}};
    DownloadServer downloads_;
    AVPublisher virusDefinitions_{downloads_};
};

}  // namespace standin

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "kwb/http/http_timeouts.hpp"
#include "kwb/http/proxy_settings.hpp"

namespace VORNSDK {

// Where the Center is, and how patient to be with it. Downloads use the same time-outs and proxy.
struct ConnectionConfig {
    std::string serverAddress;  // Never empty. May hold "%d", which stands for the number of a centre.
    std::string serverName;     // Accepted without effect.
    int32_t port = 80;
    std::string uri = "/Marrowgate/Marrowgate.dll?DoNewRequest";
    kwb::http::HttpTimeouts timeouts{
        .connectMs = 10000, .connectTries = 1, .sendMs = 5000, .receiveMs = 10000, .requestMs = 20000};
    kwb::http::CProxySettings proxy{.port = 80};
    int32_t requestRetries = 3;
    int32_t protocolRetries = 5;
    bool persistentSession = false;
    bool trace = false;
    bool blockFirstAuthentication = true;  // As this text has it; CSettings knows the value in force.
};

// How requests travel. The values are final: the proxy and web-security keys have had their say.
struct TransportConfig {
    bool useLibcurl = true;
    int32_t asyncThreads = 1;  // 0: no asynchronous requests. Never negative.
    uint32_t asyncConcurrentConnections = 100;
    uint32_t asyncQueueSizeLimit = 500;
    uint32_t httpConnPoolSize = 1000;
    uint32_t httpConnPoolIdleTimeMs = 3000;
    bool forceHttpConnPool = false;
    uint32_t networkConcurrency = 0;  // 0: no limit.
};

// Choosing a centre and staying connected to it.
struct BrokerConfig {
    bool backgroundConnection = true;
    std::chrono::seconds validateConnectionInterval{60};
    int32_t bestCenterTestRetries = 3;
    bool bestCenterPing = false;
    uint32_t pingHistoryWinSize = 1;
    uint32_t pingSwapThreshold = 50;
};

}  // namespace VORNSDK

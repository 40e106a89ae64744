#include "settings/config/connection_config.hpp"

#include <algorithm>
#include <limits>

#include "kwb/base/ascii.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

namespace {

using kwb::http::ProxyMode;

constexpr uint32_t kSpareConnections = 5;

constexpr struct {
    std::string_view name;
    ProxyMode mode;
} kProxyModes[] = {{"NTLM", ProxyMode::Ntlm}, {"Basic", ProxyMode::Basic}, {"NoAuth", ProxyMode::NoAuth}};

ProxyMode ParseProxyAuth(std::string_view text) {
    for (const auto& [name, mode] : kProxyModes) {
        if (kwb::EqualsNoCase(text, name)) return mode;
    }
    ThrowBadConfiguration("Invalid proxy authentication");
}

void ReadProxy(const kwb::CKeyValueList& keys, kwb::http::CProxySettings& proxy) {
    const KeyRow rows[] = {
        {"ProxyServerAddress", &proxy.host}, {"ProxyPort", &proxy.port, KeyRule::ZeroIsAbsent},
        {"ProxyUserName", &proxy.user},      {"ProxyPassword", &proxy.password},
        {"ProxyUserDomain", &proxy.domain},
    };
    ReadKeys(keys, rows);
    const ProxyMode mode = ParseProxyAuth(keys.GetString("ProxyAuth").value_or("NoAuth"));
    proxy.mode = keys.GetBool("ProxyAccess").value_or(false) ? mode : ProxyMode::NoProxy;
}

// Every URL worker must find a connection, with a few left for the other services.
uint32_t PoolSizeFor(uint32_t configured, const CWebSecSettings& webSec) {
    if (configured == 0) return 0;
    constexpr uint32_t kLargest = std::numeric_limits<uint32_t>::max() - kSpareConnections;
    return std::min(std::max(configured, webSec.maxThreads), kLargest) + kSpareConnections;
}

}  // namespace

ConnectionConfig ReadConnection(const kwb::CKeyValueList& keys) {
    ConnectionConfig config;
    const KeyRow rows[] = {
        {"ServerAddress", &config.serverAddress},
        {"ServerName", &config.serverName},
        {"Port", &config.port, KeyRule::ZeroIsAbsent},
        {"URI", &config.uri, KeyRule::ZeroIsAbsent},
        {"ConnectTimeout", &config.timeouts.connectMs, KeyRule::ZeroIsAbsent},
        {"SendTimeout", &config.timeouts.sendMs, KeyRule::ZeroIsAbsent},
        {"ReceiveTimeout", &config.timeouts.receiveMs, KeyRule::ZeroIsAbsent},
        {"RequestTimeout", &config.timeouts.requestMs, KeyRule::ZeroIsAbsent},
        {"ConnectRetries", &config.timeouts.connectTries, KeyRule::ZeroIsAbsent},
        {"RequestRetries", &config.requestRetries, KeyRule::ZeroIsAbsent},
        {"ProtocolRetries", &config.protocolRetries, KeyRule::ZeroIsAbsent},
        {"PersistentSession", &config.persistentSession},
        {"Trace", &config.trace},
        {"BlockFirstAuthentication", &config.blockFirstAuthentication},
    };
    ReadKeys(keys, rows);
    if (config.serverAddress.empty()) ThrowBadConfiguration("ServerAddress not specified or invalid");
    ReadProxy(keys, config.proxy);
    return config;
}

TransportConfig ReadTransport(const kwb::CKeyValueList& keys, const ConnectionConfig& connection,
                              const CWebSecSettings& webSec) {
    TransportConfig config;
    const KeyRow rows[] = {
        {"UseLibcurl", &config.useLibcurl},
        {"AsyncThreads", &config.asyncThreads},
        {"AsyncConcurrentConnections", &config.asyncConcurrentConnections, KeyRule::ZeroIsAbsent},
        {"AsyncQueueSizeLimit", &config.asyncQueueSizeLimit, KeyRule::ZeroIsAbsent},
        {"HttpConnPoolSize", &config.httpConnPoolSize},
        {"HttpConnPoolIdleTime", &config.httpConnPoolIdleTimeMs},
        {"ForceHttpConnPool", &config.forceHttpConnPool},
        {"NetworkConcurrency", &config.networkConcurrency},
    };
    ReadKeys(keys, rows);

    const bool pooled = !connection.proxy.InUse() || config.forceHttpConnPool;
    config.httpConnPoolSize = pooled ? PoolSizeFor(config.httpConnPoolSize, webSec) : 0;

    // Only zero-latency mode 1 sends asynchronously, and only libcurl can do that.
    const bool asynchronous = webSec.zeroLatencyMode == 1;
    config.asyncThreads = asynchronous ? std::max(config.asyncThreads, 1) : 0;
    if (asynchronous) config.useLibcurl = true;
    return config;
}

BrokerConfig ReadBroker(const kwb::CKeyValueList& keys) {
    BrokerConfig config;
    const KeyRow rows[] = {
        {"BackgroundConnection", &config.backgroundConnection},
        {"ValidateConnectionInterval", &config.validateConnectionInterval},
        {"BestCenterTestRetries", &config.bestCenterTestRetries},
        {"BestCenterPing", &config.bestCenterPing},
        {"PingHistoryWinSize", &config.pingHistoryWinSize},
        {"PingSwapThreshold", &config.pingSwapThreshold},
    };
    ReadKeys(keys, rows);
    return config;
}

}  // namespace VORNSDK

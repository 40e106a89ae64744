#pragma once

#include <string>
#include <string_view>

#include "settings/config/av_settings.hpp"
#include "settings/config/classification_config.hpp"
#include "settings/config/connection_config.hpp"
#include "settings/config/folder_config.hpp"
#include "settings/config/ip_ignore_list.hpp"
#include "settings/config/outbound_config.hpp"
#include "settings/config/rules_config.hpp"
#include "settings/config/secrets.hpp"
#include "settings/config/stat_server_config.hpp"
#include "settings/config/websec_settings.hpp"

namespace VORNSDK {

inline constexpr char kSdkVersion[] = "8.02.0000.10";

// The text that the host gives when it creates the engine, "Key=value;Key=value". docs/configuration.md has the keys.
struct Configuration {
    // Also proves that the temporary folders are writable, and creates the default folder of custom rules.
    // Throws CGeneralError 2 for a text that the engine cannot start with.
    static Configuration Parse(std::string_view connectionString);

    ConnectionConfig connection;
    TransportConfig transport;
    BrokerConfig broker;
    FolderConfig folders;
    ClassificationConfig classification;
    CacheConfig cache;
    ArchiveConfig archive;
    ImageConfig image;
    IpReputationConfig ipReputation;
    CIpIgnoreList ipIgnoreList;
    RulesConfig rules;
    LocalViewConfig localView;
    OutboundConfig outbound;
    StatServerConfig statServer;
    CWebSecSettings webSec;
    CAVSettings av;
    SecretsConfig secrets;

    bool sleepMode = false;         // False leaves it to the Center.
    std::string instanceId = "0";   // At most 10 characters.
    std::string clientInformation;  // What the login sends as its credential. Free of secrets.
};

}  // namespace VORNSDK

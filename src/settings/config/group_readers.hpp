#pragma once

#include <string>
#include <string_view>

#include "settings/common/key_table.hpp"
#include "settings/config/configuration.hpp"

// The steps of Configuration::Parse, each defined beside the group that it fills.
namespace VORNSDK {

// Throws CGeneralError 2.
[[noreturn]] void ThrowBadConfiguration(const std::string& text);

// The folder with a "/" at its end, unless it is empty. A trailing backslash becomes that slash.
std::string ConfiguredFolder(std::string_view text);

ConnectionConfig ReadConnection(const kwb::CKeyValueList& keys);
TransportConfig ReadTransport(const kwb::CKeyValueList& keys, const ConnectionConfig& connection,
                              const CWebSecSettings& webSec);
BrokerConfig ReadBroker(const kwb::CKeyValueList& keys);

FolderConfig ReadFolders(const kwb::CKeyValueList& keys);

ClassificationConfig ReadClassification(const kwb::CKeyValueList& keys);
CacheConfig ReadCache(const kwb::CKeyValueList& keys);
ArchiveConfig ReadArchive(const kwb::CKeyValueList& keys);
ImageConfig ReadImage(const kwb::CKeyValueList& keys);
IpReputationConfig ReadIpReputation(const kwb::CKeyValueList& keys);

RulesConfig ReadRules(const kwb::CKeyValueList& keys);
LocalViewConfig ReadLocalView(const kwb::CKeyValueList& keys);

OutboundConfig ReadOutbound(const kwb::CKeyValueList& keys);
StatServerConfig ReadStatServer(const kwb::CKeyValueList& keys, const FolderConfig& folders);
CWebSecSettings ReadWebSec(const kwb::CKeyValueList& keys, const FolderConfig& folders);
CAVSettings ReadAV(const kwb::CKeyValueList& keys);
SecretsConfig ReadSecrets(const kwb::CKeyValueList& keys);

}  // namespace VORNSDK

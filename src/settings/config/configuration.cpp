#include "settings/config/configuration.hpp"

#include <algorithm>

#include "kwb/base/trace.hpp"
#include "settings/config/group_readers.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

namespace {

constexpr size_t kMaxInstanceIdLength = 10;

std::string BuildClientInformation(const kwb::CKeyValueList& keys, std::string maskedText) {
    std::replace(maskedText.begin(), maskedText.end(), ',', ' ');
    std::string text = std::string("SDK_VERSION=") + kSdkVersion + ":SDK_PLATFORM=debian:LOCAL_SETTINGS=" + maskedText;
    // A quote left open in this value draws the items behind it in, secrets and all.
    if (const auto clientInfo = keys.GetString("ClientInfo")) text += ":" + MaskSecrets(*clientInfo);
    return text;
}

}  // namespace

void ThrowBadConfiguration(const std::string& text) { throw CGeneralError(kErrorInvalidConfiguration, text); }

Configuration Configuration::Parse(std::string_view connectionString) {
    const std::string maskedText = MaskSecrets(connectionString);
    kwb::KwbTrace("CSettings::Init() - Connection string:\n%s", maskedText.c_str());
    const kwb::CKeyValueList keys(connectionString);

    // The order of these three decides which of several errors is reported.
    Configuration config;
    config.connection = ReadConnection(keys);
    config.folders = ReadFolders(keys);
    config.outbound = ReadOutbound(keys);

    config.webSec = ReadWebSec(keys, config.folders);
    config.transport = ReadTransport(keys, config.connection, config.webSec);
    config.broker = ReadBroker(keys);
    config.classification = ReadClassification(keys);
    config.cache = ReadCache(keys);
    config.archive = ReadArchive(keys);
    config.image = ReadImage(keys);
    config.ipReputation = ReadIpReputation(keys);
    config.ipIgnoreList = CIpIgnoreList(keys.GetString("IP_ignore_list").value_or(""));
    config.rules = ReadRules(keys);
    config.localView = ReadLocalView(keys);
    config.statServer = ReadStatServer(keys, config.folders);
    config.av = ReadAV(keys);
    config.secrets = ReadSecrets(keys);

    const KeyRow rows[] = {
        {"SleepMode", &config.sleepMode, KeyRule::NumericSwitch},
        {"InstanceId", &config.instanceId},
    };
    ReadKeys(keys, rows);
    config.instanceId = config.instanceId.substr(0, kMaxInstanceIdLength);
    config.clientInformation = BuildClientInformation(keys, maskedText);
    return config;
}

}  // namespace VORNSDK

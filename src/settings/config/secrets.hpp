#pragma once

#include <string>
#include <string_view>

#include "settings/common/text_set.hpp"

namespace VORNSDK {

// Never to be traced or sent. The three keys are never empty.
struct SecretsConfig {
    std::string staticContentKey = "Vk7qLw2Zp4";  // Scrambles the persistent copies of downloads.
    std::string ruleFileKey = "rT4mQ9xWb2LsE";    // Enciphers fixed-string and compound rule files.
    std::string evalRuleFileKey = "eV8nK3pZ";
    TextSet signatureAccessTags = {"gorb-sevumaly", "voza-radedizo"};  // Each unlocks a result's signature text.
};

// The configuration text with the values of ProxyPassword and of the keys above replaced by "*****", and with
// stars for the passwords inside URLs.
std::string MaskSecrets(std::string_view connectionString);

}  // namespace VORNSDK

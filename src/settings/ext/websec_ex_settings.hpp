#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "settings/common/url_files_mode.hpp"

namespace VORNSDK {

// One rung of the ladder along which a URL is shortened to find its child record.
struct UrlDisassembly {
    int32_t subDomainDepth = 0;
    int32_t pathDepth = 0;
};

// A category of the Center and the categories it stands for. Categories without a mapping have no entry.
using CategoryMap = std::unordered_map<uint16_t, std::vector<uint16_t>>;

// Every value has a twin in CustomCategoriesConfig, so ask CSettings for the outcome.
struct CustomCategoriesExSettings {
    bool enabled = false;
    std::string url;
    uint32_t refreshIntervalMins = 5;
    uint32_t fullRefreshIntervalMins = 1440;
    std::string replKitUrl;
    uint32_t replKitRefreshIntervalMins = 1440;
    UrlFilesMode urlFilesMode = UrlFilesMode::Delta;
};

// The Center's side of URL categorisation.
struct WebSecExSettings {
    bool enabled = false;
    std::vector<UrlDisassembly> disassemblies;
    CategoryMap categoryMap;
    uint32_t pendingTtlSeconds = 0;
    uint32_t grace = 0;  // Accepted without effect.
    bool sendRawUrl = true;
    bool fpValuesReClassifyEnabled = true;
    bool domainOnly = false;
    bool strongTldValidation = false;
    bool limitCategoriesAmount = true;  // The Center cannot switch it off.
    uint32_t vendorId = 1;
    uint16_t privateIpCategory = 174;
    bool tldListEnabled = false;
    std::string tldListUrls;
    bool globalFamilyEnabled = false;
    std::string globalFamilyPrefix;
    std::string globalFamilySuffix;
    std::string replKitUrl;
    std::chrono::minutes replKitRefreshInterval{1440};
    CustomCategoriesExSettings custom;
};

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/common/url_files_mode.hpp"

// An optional is empty when its key was not given; CSettings then answers with the Center's twin.
namespace VORNSDK {

struct WebSecCacheConfig {
    uint32_t maxEntries = 0;
    uint32_t maxMemory = 0;  // Bytes, at most INT32_MAX. 0: only the entries are limited.
    uint32_t popSize = 0;
    std::string fileName;  // Accepted without effect: the host names the file in each call.
};

struct CustomCategoriesConfig {
    std::optional<bool> enabled;
    uint32_t inheritanceMode = 1;  // 1 or 2.
    uint32_t cacheMaxEntries = 10000;
    uint32_t maxSubDomainSegments = 5;
    uint32_t maxSubPathSegments = 5;
    std::string debugCacheDumpFileName;
    std::optional<std::string> url;
    std::optional<uint32_t> refreshIntervalMins;
    std::optional<uint32_t> fullRefreshIntervalMins;
    std::optional<std::string> replKitUrl;
    std::optional<uint32_t> replKitRefreshIntervalMins;
    std::optional<UrlFilesMode> urlFilesMode;
};

struct LocalCustomCategoriesConfig {
    bool enabled = false;  // Only when both locations were given.
    std::string uri;
    std::string definitionFileUri;
    uint32_t firstCategory = 1;
    uint32_t lastCategory = 1000;
};

// The configuration keys of URL categorisation.
struct CWebSecSettings {
    uint32_t zeroLatencyMode = 1;  // 0 to 2.
    uint32_t maxThreads = 1;
    uint32_t initialThreads = 1;
    uint32_t queueSize = 40000;
    bool domainOnly = false;
    bool parserMode = false;
    bool validateHost = false;
    bool useLibIdn = false;  // Accepted without effect.
    std::optional<bool> strongTldValidation;
    WebSecCacheConfig cache;
    CustomCategoriesConfig custom;
    LocalCustomCategoriesConfig localCustom;
};

}  // namespace VORNSDK

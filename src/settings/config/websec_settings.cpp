/*
 * Turns configuration keys into the settings of URL categorisation. ReadWebSec is the way in: it
 * reads the simple keys itself, then passes the same key list to one reader each for the cache,
 * the custom categories and the local custom categories. These three do not depend on each other,
 * but the steps inside the cache reader and the local reader do. A value that fails a check here
 * raises no error: it gives way to a default or switches a feature off, at most with a trace.
 */
#include "settings/config/websec_settings.hpp"

#include <algorithm>
#include <limits>

#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

namespace {

constexpr uint32_t kMaxZeroLatencyMode = 2;

// WebSecCacheMaxMemory counts units of 100 KiB, of which the cache may fill 70 %.
constexpr int32_t kDefaultMemoryUnits = 300;
// One to nine units are raised to this. Ten units give 716800 bytes and so 4778 entries.
constexpr int32_t kMinMemoryUnits = 10;
// 70 % of 102400 bytes. The 64-bit type keeps the product with the units from overflowing before
// it is capped.
constexpr int64_t kUsableBytesPerUnit = 71680;
constexpr uint32_t kBytesPerEntry = 150;
// Must stay below kBytesPerEntry, or the unsigned subtraction in AdjustCacheSize could wrap.
constexpr uint32_t kOverheadPerEntry = 32;
// The 64-bit type lets DefaultPopSize round up without wrapping, even for an entry count near the
// 32-bit maximum.
constexpr uint64_t kEntriesPerPopped = 20;

// An explicit number of entries wins; otherwise both limits follow from the memory.
void AdjustCacheSize(WebSecCacheConfig& cache, int32_t memoryUnits) {
    // Only a negative number means the default. Zero is kept, and without an explicit entry count
    // it leaves both limits at 0.
    if (memoryUnits < 0) memoryUnits = kDefaultMemoryUnits;
    if (cache.maxEntries == 0 && memoryUnits != 0) {
        // The default of 300 units gives 21504000 bytes, hence 143360 entries; their overhead of
        // 4587520 bytes leaves a maxMemory of 16916480. From 29960 units on, the budget is capped
        // at INT32_MAX.
        const int64_t bytes = std::max(memoryUnits, kMinMemoryUnits) * kUsableBytesPerUnit;
        const auto budget = static_cast<uint32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
        cache.maxEntries = budget / kBytesPerEntry;
        cache.maxMemory = budget - kOverheadPerEntry * cache.maxEntries;
    }
    kwb::KwbTrace("CWebSecSettings::AdjustCacheSize - Cache size was set to MaxEntries=%d, MaxMemory=%d",
                  static_cast<int>(cache.maxEntries), static_cast<int>(cache.maxMemory));
}

uint32_t DefaultPopSize(const WebSecCacheConfig& cache) {
    // With a memory limit the default is one entry at a time. Without one it is a twentieth of the
    // entries, rounded up: 1000 entries give 50, and 1001 give 51.
    if (cache.maxMemory != 0) return 1;
    return static_cast<uint32_t>((cache.maxEntries + kEntriesPerPopped - 1) / kEntriesPerPopped);
}

WebSecCacheConfig ReadWebSecCache(const kwb::CKeyValueList& keys, const FolderConfig& folders) {
    WebSecCacheConfig cache;
    // An explicit 0 counts the same as a missing key, so the limits then follow from the memory.
    cache.maxEntries = keys.GetUnsigned("WebSecCacheMaxEntries").value_or(0);
    AdjustCacheSize(cache, keys.GetInt("WebSecCacheMaxMemory").value_or(kDefaultMemoryUnits));
    // Needs the final limits, so it has to follow AdjustCacheSize. A given size is taken as it is,
    // even 0.
    cache.popSize = keys.GetUnsigned("WebSecCachePopSize").value_or(DefaultPopSize(cache));
    cache.fileName = keys.GetString("WebSecCacheFileName").value_or(folders.temp + "dravik_websec.cache");
    return cache;
}

std::optional<UrlFilesMode> ReadUrlFilesMode(const kwb::CKeyValueList& keys) {
    const std::optional<std::string> text = keys.GetString("CustomCategoriesUrlFilesMode");
    if (!text) return std::nullopt;
    const std::optional<UrlFilesMode> mode = ParseUrlFilesMode(*text);
    // An unknown mode ends up as empty as a missing key; the trace is the only difference between
    // them.
    if (!mode) {
        kwb::KwbTraceDiag(kwb::kDiagNotice, "[Init()] Invalid value [%s] for CustomCategoriesUrlFilesMode, ignoring",
                          text->c_str());
    }
    return mode;
}

CustomCategoriesConfig ReadCustomCategories(const kwb::CKeyValueList& keys) {
    CustomCategoriesConfig config;
    const KeyRow rows[] = {
        {"CustomCategories-Enabled", &config.enabled, KeyRule::NumericSwitch},
        {"CustomCategoriesCacheMaxEntries", &config.cacheMaxEntries},
        {"CustomCategories-MaxSubDomainSegments", &config.maxSubDomainSegments},
        {"CustomCategories-MaxSubPathSegments", &config.maxSubPathSegments},
        {"CustomCategoriesDebugCacheDumpFileName", &config.debugCacheDumpFileName},
        {"CustomCategoriesUrl", &config.url},
        {"CustomCategoriesRefreshIntervalMins", &config.refreshIntervalMins},
        {"CustomCategoriesFullRefreshIntervalMins", &config.fullRefreshIntervalMins},
        {"CustomCategoriesReplKitUrl", &config.replKitUrl},
        {"CustomCategoriesReplKitRefreshIntervalMins", &config.replKitRefreshIntervalMins},
    };
    ReadKeys(keys, rows);
    // Only an exact 2 changes the mode. A missing key or another number leaves it at 1.
    if (keys.GetUnsigned("CustomCategoriesInheritanceMode") == 2U) config.inheritanceMode = 2;
    config.urlFilesMode = ReadUrlFilesMode(keys);
    return config;
}

// Nothing for a number that overflowed, or that cannot be told from one that did.
std::optional<uint32_t> ParseRangeEnd(std::string_view text) {
    const int32_t number = kwb::ParseInt32(text);
    if (number == std::numeric_limits<int32_t>::max() || number == std::numeric_limits<int32_t>::min()) return {};
    return static_cast<uint32_t>(number);
}

void ReadCategoryRange(const kwb::CKeyValueList& keys, LocalCustomCategoriesConfig& config) {
    const auto ends = kwb::SplitEscapedString(keys.GetString("LocalCustomCategoriesRange").value_or(""), '-');
    // The range is taken as a whole or not at all, so each early return keeps the default of 1 to
    // 1000. "200-300" is accepted, while "300-200" and "5-5" are not, because the first number
    // must be smaller than the last.
    if (ends.size() != 2) return;
    const std::optional<uint32_t> first = ParseRangeEnd(ends[0]);
    const std::optional<uint32_t> last = ParseRangeEnd(ends[1]);
    if (!first || !last || *first >= *last) return;
    config.firstCategory = *first;
    config.lastCategory = *last;
}

// The keys without which the local feature cannot run, each with the member it fills and the text
// traced when it is missing. A further required key needs only another row.
constexpr struct {
    std::string_view key;
    std::string LocalCustomCategoriesConfig::*location;
    const char* complaint;
} kRequiredLocations[] = {
    {"LocalCustomCategories-Uri", &LocalCustomCategoriesConfig::uri, "Local Custom Categories URI is not set."},
    {"LocalCustomCategories-DefinitionFileUri", &LocalCustomCategoriesConfig::definitionFileUri,
     "No category definition file configured."},
};

LocalCustomCategoriesConfig ReadLocalCustomCategories(const kwb::CKeyValueList& keys) {
    LocalCustomCategoriesConfig config;
    ReadKey(keys, {"LocalCustomCategories-Enabled", &config.enabled, KeyRule::NumericSwitch});
    // While the feature is off, missing locations are no reason to complain, and the range stays
    // at its default.
    if (!config.enabled) return config;

    // The loop goes on after a missing key, so that one run reports both locations if both are
    // absent. One gap is enough to disable the feature, and a later location that is present does
    // not enable it again.
    for (const auto& [key, location, complaint] : kRequiredLocations) {
        if (const auto text = keys.GetString(key)) {
            config.*location = *text;
            continue;
        }
        kwb::KwbTrace("[%s:%d] [CWebSecSettings::Init()] %s Disabling Local Custom Categories feature.", KWB_HERE,
                      complaint);
        config.enabled = false;
    }
    ReadCategoryRange(keys, config);
    return config;
}

}  // namespace

CWebSecSettings ReadWebSec(const kwb::CKeyValueList& keys, const FolderConfig& folders) {
    CWebSecSettings settings;
    // A number above 2 is ignored and leaves the mode at 1.
    if (const auto mode = keys.GetUnsigned("WebSecZeroLatencyMode"); mode && *mode <= kMaxZeroLatencyMode) {
        settings.zeroLatencyMode = *mode;
    }
    const KeyRow rows[] = {
        {"WebSecMaxThreads", &settings.maxThreads}, {"WebSecInitialThreads", &settings.initialThreads},
        {"WebSecQueueSize", &settings.queueSize},   {"WebSecDomainOnly", &settings.domainOnly},
        {"WebSecParserMode", &settings.parserMode}, {"WebSecValidateHost", &settings.validateHost},
        {"UseLibIDN", &settings.useLibIdn},         {"StrongTLDValidation", &settings.strongTldValidation},
    };
    ReadKeys(keys, rows);
    settings.cache = ReadWebSecCache(keys, folders);
    settings.custom = ReadCustomCategories(keys);
    settings.localCustom = ReadLocalCustomCategories(keys);
    return settings;
}

}  // namespace VORNSDK

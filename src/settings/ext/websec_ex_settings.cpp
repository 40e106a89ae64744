#include "settings/ext/websec_ex_settings.hpp"

#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "settings/ext/ext_readers.hpp"

namespace VORNSDK {

namespace {

constexpr uint16_t kMappableCategories = 33000;

// An odd number at the end has the path depth 0.
std::vector<UrlDisassembly> ParseDisassemblies(std::string_view list) {
    std::vector<UrlDisassembly> ladder;
    for (kwb::CEscapedTokenIterator field(list); !field.AtEnd();) {
        UrlDisassembly& rung = ladder.emplace_back();
        rung.subDomainDepth = (field++).GetInt();
        if (!field.AtEnd()) rung.pathDepth = (field++).GetInt();
    }
    return ladder;
}

// "12=100\,101,13=7": each field maps one category to a list of its own.
CategoryMap ParseCategoryMap(std::string_view list) {
    CategoryMap map;
    for (const auto& field : kwb::CEscapedTokenList(list)) {
        const auto [source, targets] = field.GetNameValue();
        const auto category = static_cast<uint16_t>(kwb::ParseInt32(source));
        if (category >= kMappableCategories) continue;
        for (const auto& target : kwb::CEscapedTokenList(targets)) {
            map[category].push_back(static_cast<uint16_t>(target.GetInt()));
        }
    }
    return map;
}

UrlFilesMode ReadUrlFilesMode(const CExtKeys& keys, UrlFilesMode fallback) {
    const std::string text = keys.GetString("X-CustomCategoriesUrlFilesMode").value_or("");
    if (const auto mode = ParseUrlFilesMode(text)) return *mode;
    kwb::KwbTraceDiag(kwb::kDiagNotice,
                      "[Init()] Invalid value [%s] for X-CustomCategoriesUrlFilesMode, using default value [%s]",
                      text.c_str(), UrlFilesModeName(fallback));
    return fallback;
}

CustomCategoriesExSettings ReadCustomCategoriesEx(const CExtKeys& keys) {
    CustomCategoriesExSettings settings;
    ReadKey(keys, {"X-CustomCategories-Enabled", &settings.enabled});
    const std::optional<std::string> url = keys.GetString("X-CustomCategoriesUrl");
    if (!settings.enabled || !url) return settings;

    settings.url = *url;
    const KeyRow rows[] = {
        {"X-CustomCategoriesRefreshIntervalMins", &settings.refreshIntervalMins},
        {"X-CustomCategoriesFullRefreshIntervalMins", &settings.fullRefreshIntervalMins},
        {"X-CustomCategoriesReplKitUrl", &settings.replKitUrl},
        {"X-CustomCategoriesReplKitRefreshIntervalMins", &settings.replKitRefreshIntervalMins},
    };
    ReadKeys(keys, rows);
    settings.urlFilesMode = ReadUrlFilesMode(keys, settings.urlFilesMode);
    return settings;
}

}  // namespace

WebSecExSettings ReadWebSecEx(const CExtKeys& keys) {
    WebSecExSettings settings;
    const KeyRow rows[] = {
        {"X-WebSec-Enabled", &settings.enabled},
        {"X-WebSec-Pending-TTL", &settings.pendingTtlSeconds},
        {"X-WebSec-Grace", &settings.grace},
        {"X-WebSec-SendRawUrl", &settings.sendRawUrl},
        {"X-WebSec-FPValuesReClassifyEnabled", &settings.fpValuesReClassifyEnabled},
        {"X-WebSec-VendorId", &settings.vendorId},
        {"X-WebSec-DomainOnly", &settings.domainOnly},
        {"X-WebSec-MozillaTLDEnabled", &settings.tldListEnabled},
        {"X-StrongTLDValidation", &settings.strongTldValidation},
        {"X-WebSec-GlobalFamilyEnabled", &settings.globalFamilyEnabled},
        {"X-URLFReplKitUrl", &settings.replKitUrl},
        {"X-URLFReplKitRefreshIntervalMins", &settings.replKitRefreshInterval},
        {"X-LimitCategoriesAmount", &settings.limitCategoriesAmount, KeyRule::ZeroIsAbsent},
    };
    ReadKeys(keys, rows);
    if (settings.tldListEnabled) ReadKey(keys, {"X-WebSec-MozillaURLList", &settings.tldListUrls});
    if (settings.globalFamilyEnabled) {
        const KeyRow familyRows[] = {
            {"X-WebSec-GlobalFamilyPre", &settings.globalFamilyPrefix},
            {"X-WebSec-GlobalFamilyPost", &settings.globalFamilySuffix},
        };
        ReadKeys(keys, familyRows);
    }
    if (const auto category = keys.GetInt("X-WebSec-PrivateIPCat")) {
        settings.privateIpCategory = static_cast<uint16_t>(*category);
    }
    settings.disassemblies = ParseDisassemblies(keys.GetString("X-WebSec-Disassembles").value_or(""));
    settings.categoryMap = ParseCategoryMap(keys.GetString("X-WebSec-Map").value_or(""));
    settings.custom = ReadCustomCategoriesEx(keys);
    return settings;
}

}  // namespace VORNSDK

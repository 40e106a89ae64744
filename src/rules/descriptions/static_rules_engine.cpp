/*
 * Keeps one line of text for each rule tag and answers lookups from it. The first EnsureInit
 * starts the downloader when a URL is configured, and the text that arrives goes through
 * ProcessContent, which builds a whole new map and swaps it into rules_. The getters fetch that
 * map once and then read their own reference, so a refresh during a call cannot change what they
 * are reading.
 */
#include "rules/descriptions/static_rules_engine.hpp"

#include <utility>

#include "kwb/base/trace.hpp"
#include "kwb/text/ini_file.hpp"
#include "settings/ini_download.hpp"

namespace VORNSDK {

void CVORNStaticRulesEngine::EnsureInit(const CSettings& settings) {
    const std::lock_guard lock(initMutex_);
    // The flag is set before the URL is looked at, so a first call without a URL also uses up the
    // one start.
    if (std::exchange(initialized_, true)) return;

    if (settings.GetRulesDescriptionUrl().empty()) {
        kwb::KwbTrace(
            "[%s:%d] [CVORNStaticRulesEngine::Init(CSession::Ptr)] Custom categories replacement kit not configured.",
            KWB_HERE);
    } else {
        StartDownloader(settings);
    }
    kwb::KwbTrace("[%s:%d] [CVORNStaticRulesEngine::EnsureInit()] CustomCategoriesEngine initialized", KWB_HERE);
}

std::string CVORNStaticRulesEngine::GetQVRuleDefinition(std::string_view tag) const {
    const auto rules = rules_.Get();
    if (!rules) return kNoList;
    const auto found = rules->find(tag);
    return found == rules->end() ? "" : found->second;
}

std::string CVORNStaticRulesEngine::GetQVRulesDefinitionList() const {
    const auto rules = rules_.Get();
    if (!rules) return kNoList;
    std::string text;
    for (const auto& [tag, definition] : *rules) text.append(definition).append("\n");
    return text;
}

void CVORNStaticRulesEngine::StartDownloader(const CSettings& settings) {
    const IniDownload item{.hostList = settings.GetRulesDescriptionUrl(),
                           .compressed = true,
                           .fileName = "QV_Rules.txt",
                           .period = settings.GetRulesDescriptionRefreshInterval()};
    downloader_ = StartIniDownload(item, *this, settings);
}

bool CVORNStaticRulesEngine::ProcessContent(std::string_view text) {
    kwb::CIniFile ini;
    ini.LoadFromString(text);

    // A section that lacks a key goes on with the value of the one before it.
    struct {
        const char* key;
        std::string value{};
    } fields[] = {{"Tag"}, {"Type"}, {"Expression"}, {"Score"}, {"Description"}};
    // A reference, so it follows the loop below as that overwrites the first field for each
    // section.
    const std::string& tag = fields[0].value;

    auto rules = std::make_shared<CRuleList>();
    for (const kwb::CIniFile::CSection section : ini.Sections()) {
        std::string definition;
        for (auto& [key, value] : fields) {
            value = section.GetValue(key).value_or(value);
            definition.append(value).append(" ");
        }
        // Drops the blank after the last field, so A, B, C, 1 and D give "A B C 1 D".
        definition.pop_back();
        // The first definition of a tag stays. A section without a Tag inherits the one before it
        // and so adds nothing.
        rules->try_emplace(tag, std::move(definition));
    }
    rules_.Set(std::move(rules));
    return true;
}

}  // namespace VORNSDK

#include <algorithm>

#include "settings/common/interval.hpp"
#include "settings/settings.hpp"

// The getters of CSettings that choose between a configuration key and the Center's twin of it.
namespace VORNSDK {

namespace {

// Like value_or, without the copy.
template <class T>
const T& GivenFirst(const std::optional<T>& configured, const T& sent) {
    return configured ? *configured : sent;
}

template <class T>
T NonZeroFirst(T configured, T sent) {
    return configured != 0 ? configured : sent;
}

std::chrono::minutes Minutes(uint32_t count) { return RepeatInterval<std::chrono::minutes>(count); }

}  // namespace

bool CSettings::IsSleepModeEnabled() const { return config_->sleepMode || ext_->service.sleepModeEnabled; }

bool CSettings::IsAntiSpamEnabled() const { return config_->classification.antiSpamEnabled; }

bool CSettings::IsVodEnabled() const { return config_->classification.vodEnabled; }

bool CSettings::IsRPDEnabled() const {
    return config_->classification.rpdEnabled.value_or(ext_->classification.rpdEnabled);
}

bool CSettings::ExposesVtlVirus() const {
    return config_->classification.exposeVtlVirus.value_or(ext_->classification.exposeVtlVirus);
}

bool CSettings::EvaluatesVodAsSpam() const { return IsVodEnabled() && ext_->classification.evaluationVod2Spam; }

float CSettings::GetShortCircuitThreshold() const {
    return NonZeroFirst(config_->classification.shortCircuitThreshold, ext_->classification.shortCircuitThreshold);
}

uint32_t CSettings::GetImageQueryMode() const { return config_->image.queryMode.value_or(ext_->image.queryMode); }

uint32_t CSettings::GetMaxFilesToExtractFromArchive() const {
    return NonZeroFirst(config_->archive.maxFilesToExtract, ext_->analysis.maxFilesToExtract);
}

uint32_t CSettings::GetMaxKbToExtractPerArchivedFile() const {
    return NonZeroFirst(config_->archive.maxKbToExtractPerFile, ext_->analysis.maxKbToExtractPerFile);
}

bool CSettings::IsIPRepRBLEnabled() const {
    return config_->ipReputation.rblEnabled.value_or(ext_->ipReputation.rblEnabled);
}

float CSettings::GetIPRepRBLTagScore(std::string_view tag) const {
    if (tag.empty()) return 0;
    for (const TagScores* scores : {&config_->ipReputation.tagScores, &ext_->ipReputation.tagScores}) {
        if (const auto found = scores->find(tag); found != scores->end()) return found->second;
    }
    return 0;
}

bool CSettings::IsProactivePatternsEnabled() const {
    return config_->rules.proactivePatternsEnabled.value_or(ext_->rules.proactivePatternsEnabled);
}

bool CSettings::IsLocalViewEnabled() const { return config_->localView.enabled.value_or(ext_->localView.enabled); }

bool CSettings::IsLocalViewCustomRulesEnabled() const {
    return config_->localView.customRulesEnabled.value_or(ext_->localView.customRulesEnabled);
}

LocalViewThresholds CSettings::GetLocalViewThresholds() const {
    const LocalViewConfig& configured = config_->localView;
    const LocalViewThresholds& sent = ext_->localView.thresholds;
    return {
        .confirmed = configured.confirmedThreshold.value_or(sent.confirmed),
        .bulk = configured.bulkThreshold.value_or(sent.bulk),
        .suspected = configured.suspectedThreshold.value_or(sent.suspected),
        .nonSpam = configured.nonSpamThreshold.value_or(sent.nonSpam),
    };
}

const std::string& CSettings::GetSWCustomRulesDistributionUrl() const {
    return GivenFirst(config_->rules.swCustomRulesDistributionUrl, ext_->rules.swCustomRulesDistributionUrl);
}

const std::string& CSettings::GetLocalCustomRulesDistributionUrl() const {
    return GivenFirst(config_->rules.localCustomRulesDistributionUrl, ext_->rules.localCustomRulesDistributionUrl);
}

const std::string& CSettings::GetRulesDescriptionUrl() const {
    return GivenFirst(config_->rules.rulesDescriptionUrl, ext_->rules.rulesDescriptionUrl);
}

std::chrono::minutes CSettings::GetRulesDescriptionRefreshInterval() const {
    const double minutes = config_->rules.rulesDescriptionRefreshMin.value_or(ext_->rules.rulesDescriptionRefreshMin);
    return Minutes(static_cast<uint32_t>(std::clamp<double>(minutes, 0, UINT32_MAX)));
}

bool CSettings::IsStrongTLDValidationEnabled() const {
    return config_->webSec.strongTldValidation.value_or(ext_->webSec.strongTldValidation);
}

bool CSettings::IsCustomCategoriesEnabled() const {
    return config_->webSec.custom.enabled.value_or(ext_->webSec.custom.enabled);
}

const std::string& CSettings::GetCustomCategoriesUrl() const {
    return GivenFirst(config_->webSec.custom.url, ext_->webSec.custom.url);
}

std::chrono::minutes CSettings::GetCustomCategoriesRefreshInterval() const {
    return Minutes(config_->webSec.custom.refreshIntervalMins.value_or(ext_->webSec.custom.refreshIntervalMins));
}

std::chrono::minutes CSettings::GetCustomCategoriesFullRefreshInterval() const {
    return Minutes(
        config_->webSec.custom.fullRefreshIntervalMins.value_or(ext_->webSec.custom.fullRefreshIntervalMins));
}

const std::string& CSettings::GetCustomCategoriesReplKitUrl() const {
    return GivenFirst(config_->webSec.custom.replKitUrl, ext_->webSec.custom.replKitUrl);
}

std::chrono::minutes CSettings::GetCustomCategoriesReplKitRefreshInterval() const {
    return Minutes(
        config_->webSec.custom.replKitRefreshIntervalMins.value_or(ext_->webSec.custom.replKitRefreshIntervalMins));
}

UrlFilesMode CSettings::GetCustomCategoriesUrlFilesMode() const {
    return config_->webSec.custom.urlFilesMode.value_or(ext_->webSec.custom.urlFilesMode);
}

bool CSettings::IsAVEnabled() const { return config_->av.enabled.value_or(ext_->av.enabled); }

const std::string& CSettings::GetAVUpdateUrl() const { return GivenFirst(config_->av.updateUrl, ext_->av.updateUrl); }

std::chrono::minutes CSettings::GetAVUpdateInterval() const {
    return Minutes(config_->av.updateIntervalMin.value_or(ext_->av.updateIntervalMin));
}

std::chrono::minutes CSettings::GetAVFullUpdateInterval() const {
    return std::chrono::minutes(config_->av.fullUpdateIntervalMin.value_or(ext_->av.fullUpdateIntervalMin));
}

bool CSettings::IsAVIncrementalUpdateEnabled() const {
    return config_->av.incrementalUpdateMode.value_or(ext_->av.incrementalUpdateMode);
}

bool CSettings::IsAV2VodEnabled() const { return config_->av.av2Vod.value_or(ext_->av.av2Vod); }

bool CSettings::AddsAVNamesToRefId() const {
    return config_->av.addAVNamesToRefId.value_or(ext_->av.addAVNamesToRefId);
}

bool CSettings::RunsAVIfSpam() const { return config_->av.runAVIfSpam.value_or(ext_->av.runAVIfSpam); }

bool CSettings::IsLogVirusTransactionsEnabled() const {
    return config_->av.logVirusTransactions.value_or(ext_->av.logVirusTransactions);
}

bool CSettings::IsInRunAVIfSpamClassifications(int32_t spamClass) const {
    return GivenFirst(config_->av.runAVIfSpamClassifications, ext_->av.runAVIfSpamClassifications).contains(spamClass);
}

}  // namespace VORNSDK

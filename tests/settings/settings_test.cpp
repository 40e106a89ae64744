#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "wire/protocol_stream.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;

CPtr<CSettings> Make(const std::string& configured, const std::string& sent) {
    return CSettings::Create("ServerAddress=h;" + configured)->WithExtSettings(CExtSettings::Parse(sent));
}

// The Center's keys for custom categories count only beside these two.
constexpr char kCustomCategoriesOn[] = "\nX-CustomCategories-Enabled: 1\nX-CustomCategoriesUrl: on";

// A key that has an "X-" twin, the getter that chooses, and its answer when neither is given.
template <class Value>
struct Twin {
    std::string key;
    std::function<Value(const CSettings&)> get;
    Value fallback;
};

template <class Value>
using Given = std::pair<std::string, Value>;

template <class Value>
void ExpectGivenFirst(const Twin<Value>& twin, const Given<Value>& one, const Given<Value>& other) {
    SCOPED_TRACE(twin.key);
    EXPECT_EQ(twin.get(*Make("", "")), twin.fallback);
    for (const auto& [sent, configured] : {std::pair(one, other), std::pair(other, one)}) {
        const std::string reply = "X-" + twin.key + ": " + sent.first + kCustomCategoriesOn;
        EXPECT_EQ(twin.get(*Make("", reply)), sent.second);
        EXPECT_EQ(twin.get(*Make(twin.key + "=" + configured.first, reply)), configured.second);
    }
}

TEST(Settings, AConfiguredSwitchWinsOverTheCenter) {
    const Twin<bool> twins[] = {
        {"RPDEnabled", &CSettings::IsRPDEnabled, true},
        {"ExposeVtlVirus", &CSettings::ExposesVtlVirus, true},
        {"QVIPRepRBLEnabled", &CSettings::IsIPRepRBLEnabled, false},
        {"ProactivePatternsEnabled", &CSettings::IsProactivePatternsEnabled, true},
        {"LocalViewEnabled", &CSettings::IsLocalViewEnabled, false},
        {"LocalViewCustomRulesEnabled", &CSettings::IsLocalViewCustomRulesEnabled, false},
        {"StrongTLDValidation", &CSettings::IsStrongTLDValidationEnabled, false},
        {"CustomCategories-Enabled", &CSettings::IsCustomCategoriesEnabled, false},
        {"AV-Enabled", &CSettings::IsAVEnabled, false},
        {"AV-IncrementalUpdateMode", &CSettings::IsAVIncrementalUpdateEnabled, true},
        {"AV2VOD", &CSettings::IsAV2VodEnabled, false},
        {"AddAVNamesToRefID", &CSettings::AddsAVNamesToRefId, false},
        {"RunAVIfSpam", &CSettings::RunsAVIfSpam, true},
        {"LogVirusTransactions", &CSettings::IsLogVirusTransactionsEnabled, true},
    };
    for (const auto& twin : twins) ExpectGivenFirst(twin, {"0", false}, {"1", true});
    EXPECT_FALSE(Make("AV-Enabled=true", "X-AV-Enabled: 1")->IsAVEnabled()) << "this switch takes only numbers";
}

TEST(Settings, AConfiguredUrlWinsEvenWhenEmpty) {
    const Twin<std::string> twins[] = {
        {"SWCustomRulesDistributionURL", &CSettings::GetSWCustomRulesDistributionUrl, ""},
        {"LocalCustomRulesDistributionURL", &CSettings::GetLocalCustomRulesDistributionUrl, ""},
        {"QVRulesDescriptionURL", &CSettings::GetRulesDescriptionUrl, ""},
        {"CustomCategoriesUrl", &CSettings::GetCustomCategoriesUrl, ""},
        {"CustomCategoriesReplKitUrl", &CSettings::GetCustomCategoriesReplKitUrl, ""},
        {"AV-UpdateURL", &CSettings::GetAVUpdateUrl, ""},
    };
    for (const auto& twin : twins) ExpectGivenFirst(twin, {"http://a/b", "http://a/b"}, {"", ""});
}

TEST(Settings, AConfiguredIntervalWinsAndNoIntervalIsZeroOrEndless) {
    const Twin<std::chrono::minutes> twins[] = {
        {"QVRulesDescriptionRefreshMin", &CSettings::GetRulesDescriptionRefreshInterval, 10min},
        {"CustomCategoriesRefreshIntervalMins", &CSettings::GetCustomCategoriesRefreshInterval, 5min},
        {"CustomCategoriesFullRefreshIntervalMins", &CSettings::GetCustomCategoriesFullRefreshInterval, 1440min},
        {"CustomCategoriesReplKitRefreshIntervalMins", &CSettings::GetCustomCategoriesReplKitRefreshInterval, 1440min},
        {"AV-UpdateURLIntervalMin", &CSettings::GetAVUpdateInterval, 60min},
    };
    for (const auto& twin : twins) {
        ExpectGivenFirst(twin, {"7.9", 7min}, {"0.5", 1min});
        EXPECT_EQ(twin.get(*Make(twin.key + "=99999999999", "")), 3650 * 24h);
    }
    // No thread runs on this one, and its 0 switches the forced updates off.
    const Twin<std::chrono::minutes> fullUpdate{"AV-FullUpdateIntervalMin", &CSettings::GetAVFullUpdateInterval,
                                                7200min};
    ExpectGivenFirst(fullUpdate, {"7.9", 7min}, {"0", 0min});
}

TEST(Settings, OtherConfiguredValuesWinToo) {
    const auto threshold = [](float LocalViewThresholds::*which) {
        return [which](const CSettings& settings) { return settings.GetLocalViewThresholds().*which; };
    };
    const Twin<float> numbers[] = {
        {"LocalView_ConfirmedThreshold", threshold(&LocalViewThresholds::confirmed), 10},
        {"LocalView_BulkThreshold", threshold(&LocalViewThresholds::bulk), 5},
        {"LocalView_SuspectedThreshold", threshold(&LocalViewThresholds::suspected), 0},
        {"LocalView_NonSpamThreshold", threshold(&LocalViewThresholds::nonSpam), 0},
        {"ImageQueryMode", &CSettings::GetImageQueryMode, 0},
    };
    for (const auto& twin : numbers) ExpectGivenFirst(twin, {"0", 0}, {"2", 2});

    const auto scansBulk = [](const CSettings& settings) { return settings.IsInRunAVIfSpamClassifications(3); };
    ExpectGivenFirst<bool>({"RunAVIfSpamClassifications", scansBulk, true}, {"Unknown,Bulk", true}, {"", false});
    ExpectGivenFirst<UrlFilesMode>(
        {"CustomCategoriesUrlFilesMode", &CSettings::GetCustomCategoriesUrlFilesMode, UrlFilesMode::Delta},
        {"snapshot", UrlFilesMode::Snapshot}, {"Delta", UrlFilesMode::Delta});
}

TEST(Settings, AConfiguredZeroLeavesSomeValuesToTheCenter) {
    const std::string sent =
        "X-ShortCircuitThreshold: 2.5\nX-EnableSleepMode: 1\nX-VOD-MaxFilesToExtractFromArchive: 8\n";
    const auto zero = Make("ShortCircuitThreshold=0;SleepMode=0;MaxFilesToExtractFromArchive=0", sent);
    EXPECT_EQ(zero->GetShortCircuitThreshold(), 2.5F);
    EXPECT_TRUE(zero->IsSleepModeEnabled());
    EXPECT_EQ(zero->GetMaxFilesToExtractFromArchive(), 8U);
    EXPECT_EQ(zero->GetMaxKbToExtractPerArchivedFile(), 512U);

    const auto given = Make("ShortCircuitThreshold=-1;MaxFilesToExtractFromArchive=3", sent);
    EXPECT_EQ(given->GetShortCircuitThreshold(), -1);
    EXPECT_EQ(given->GetMaxFilesToExtractFromArchive(), 3U);
}

TEST(Settings, OutbreaksCountAsSpamOnlyWhenBothSidesAgree) {
    EXPECT_TRUE(Make("", "X-Evaluation-Vod2Spam: 1")->EvaluatesVodAsSpam());
    EXPECT_FALSE(Make("VodEnabled=no", "X-Evaluation-Vod2Spam: 1")->EvaluatesVodAsSpam());
    EXPECT_FALSE(Make("", "")->EvaluatesVodAsSpam());
}

TEST(Settings, ATagScoreComesFromTheConfigurationThenFromTheCenter) {
    const auto settings = Make("QVIPRepRBL_Tags=A=0 =4", "X-QVIPRepRBLEnabled: 1\nX-QVIPRepRBL_Tags: A=2 B=3");
    const std::pair<const char*, float> scores[] = {{"A", 0}, {"B", 3}, {"b", 0}, {"", 0}};
    for (const auto& [tag, score] : scores) EXPECT_EQ(settings->GetIPRepRBLTagScore(tag), score) << tag;
}

TEST(Settings, TheEngineCreatedLastDecidesWhetherTheFirstLoginBlocks) {
    Make("BlockFirstAuthentication=no", "");
    EXPECT_FALSE(CSettings::BlocksFirstAuthentication());
    Make("", "");
    EXPECT_TRUE(CSettings::BlocksFirstAuthentication());
}

TEST(Settings, EachLoginGivesFreshSettingsAndLeavesTheOldAlone) {
    const auto login = [](const CSettings& previous, std::string_view text) {
        CProtocolStream reply;
        CSettingsBlock(0).Write(reply);
        WriteString16(reply, text);
        return previous.WithCenterSettings(reply);
    };
    const auto first = login(*CSettings::Create("ServerAddress=h;Hash=0x4000"), "X-ExposeVtlVirus: 0\r\n");
    const auto second = login(*first, "X-AV-Enabled: 1\r\n");
    EXPECT_FALSE(first->ExposesVtlVirus());
    EXPECT_FALSE(first->IsAVEnabled());
    EXPECT_TRUE(second->ExposesVtlVirus());
    EXPECT_TRUE(second->Categories().attachment.hashed);

    CProtocolStream stored;
    second->WriteCenterSettings(stored);
    EXPECT_EQ(first->WithCenterSettings(stored)->Ext().text, "X-AV-Enabled: 1\r\n");
    EXPECT_EQ(stored.UnreadCount(), 0U);
}

}  // namespace
}  // namespace VORNSDK

#include "stats/report_tables.hpp"

#include <algorithm>
#include <span>

namespace VORNSDK {
namespace {

// In column order, so a new name goes at the end of its table. Those that the engine does not publish are for a host
// that has them in its own tree.
constexpr std::string_view kGeneral[] = {
    "uptime", "pid", "TotalCenterRequests", "TotalCommErrors", "TotalCenterRequestTime",
};

constexpr std::string_view kMessages[] = {
    "VornTotalClassifyMessageRequests",
    "VornTotalClassifyMessageCenterRequests",
    "VornTotalClassifyMessageErrors",
    "VornTotalClassifyMessageCurrRequests",
    "VornTotalSuspected",
    "VornTotalBulk",
    "VornTotalConfirmed",
    "VornTotalNonSpam",
    "VornTotalUnknown",
    "VornTotalValidBulk",
    "VornTotalUnknownInternal",
    "VornTotalValidBulkInternal",
    "VornTotalValidNonBulkInternal",
    "VornTotalReportFPRequests",
    "VornTotalReportFPErrors",
    "VornTotalReportFNRequests",
    "VornTotalReportFNErrors",
    "VornTotalGetStatusRequests",
    "VornTotalGetStatusErrors",
    "VornCacheSize",
    "VornCacheTotalHits",
    "VornCacheTotalMisses",
    "VornCacheTotalPopped",
    "VornHttpCurrRequests",
    "VornHttpQueueSize",
    "VornHttpTotalWaitTime",
    "VornHttpTotalClassifyMessageRequests",
    "VornHttpTotalClassifyMessageErrors",
    "VornHttpTotalReportFPRequests",
    "VornHttpTotalReportFPErrors",
    "VornHttpTotalReportFNRequests",
    "VornHttpTotalReportFNErrors",
    "VornHttpTotalGetStatusRequests",
    "VornHttpTotalGetStatusErrors",
    "VornSpamdCurrRequests",
    "VornSpamdQueueSize",
    "VornSpamdTotalWaitTime",
    "VornSpamdTotalClassifyMessageRequests",
    "VornSpamdTotalClassifyMessageErrors",
};

constexpr std::string_view kAntiVirus[] = {
    "AVTotalClassifyMessageRequests",
    "AVTotalClassifyMessageErrors",
    "AVTotalItemsScannedInMessages",
    "AVTotalMessagesInfected",
    "AVTotalMessagesThreats",
    "AVTotalClassifyObjectRequests",
    "AVTotalClassifyObjectErrors",
    "AVTotalItemsScannedInObjects",
    "AVTotalObjectsInfected",
    "AVTotalObjectsThreats",
    "AVHttpTotalClassifyObjectRequests",
    "AVHttpTotalClassifyObjectErrors",
};

constexpr std::string_view kVirusOutbreak[] = {
    "VornTotalVodMedium", "VornTotalVodHigh", "VornTotalVodVirus", "VornTotalVodNonVirus", "VornTotalVodUnknown",
};

constexpr std::string_view kOutbound[] = {
    "OutBoundSenderIdCacheSize",
    "OutBoundPatternsCacheSize",
    "OutBoundTotalMessagesThresholdCrossed",
    "OutBoundTotalBulkThresholdCrossed",
    "OutBoundTotalSuspectedThresholdCrossed",
    "OutBoundTotalSpamThresholdCrossed",
    "OutBoundTotalVirusThresholdCrossed",
    "OutBoundTotalConfirmedThresholdCrossed",
    "OutBoundTotalRecipientsThresholdCrossed",
    "OutBoundTotalSamplesSentCenter",
    "OutboundTotalWhiteListed",
    "OutboundTotalBlueListed",
};

constexpr std::string_view kUrlCategories[] = {
    "WebSecTotalClassifyUrlRequests",
    "WebSecTotalClassifyUrlCenterRequests",
    "WebSecTotalClassifyUrlErrors",
    "WebSecTotalClassifyUrlCurrRequests",
    "WebSecTotalUnknown",
    "WebSecCacheSize",
    "WebSecCacheFamilies",
    "WebSecCacheChilds",
    "WebSecCachePending",
    "WebSecCacheTotalMemory",
    "WebSecCacheTotalHits",
    "WebSecCacheTotalMisses",
    "WebSecCacheTotalPopped",
    "WebSecCacheParentHits",
    "WebSecCacheParentMisses",
    "WebSecCacheSubParentHits",
    "WebSecCacheSubParentMisses",
    "WebSecCacheChildHits",
    "WebSecCacheChildMisses",
    "WebSecCachePendingHits",
    "WebSecCenterRequestsQueueSize",
    "WebSecCacheTotalRules",
    "WebSecCacheTotalDeleted",
    "WebSecCatRulesHits",
    "WebSecCatRulesMisses",
    "WebSecDBKeyRulesHits",
    "WebSecDBKeyRulesMisses",
    "WebSecEmbeddedRulesHits",
    "WebSecEmbeddedRulesMisses",
    "WebSecDeletedHits",
    "WebSecExpiredHits",
    "WebSecGraceExpiredHits",
    "WebSecHttpCurrRequests",
    "WebSecHttpQueueSize",
    "WebSecHttpTotalWaitTime",
    "WebSecHttpTotalClassifyUrlRequests",
    "WebSecHttpTotalClassifyUrlErrors",
    "WebSecUdpCurrRequests",
    "WebSecUdpQueueSize",
    "WebSecUdpTotalWaitTime",
    "WebSecUdpTotalSendTime",
    "WebSecUdpTotalClassifyUrlRequests",
    "WebSecUdpTotalClassifyUrlErrors",
};

constexpr std::string_view kIpReputation[] = {
    "IpRepTotalClassifyIpRequests",
    "IpRepTotalClassifyIpCenterRequests",
    "IpRepTotalClassifyIpErrors",
    "IpRepTotalClassifyIpCurrRequests",
    "IpRepTotalReportIpRequests",
    "IpRepTotalReportIpErrors",
    "IpRepCacheSize",
    "IpRepCacheTotalHits",
    "IpRepCacheTotalMisses",
    "IpRepCacheTotalPopped",
    "IpRepHttpCurrRequests",
    "IpRepHttpQueueSize",
    "IpRepHttpTotalWaitTime",
    "IpRepHttpTotalClassifyIpRequests",
    "IpRepHttpTotalClassifyIpErrors",
    "IpRepHttpTotalClassifyIpTime",
    "IpRepHttpTotalReportIpRequests",
    "IpRepHttpTotalReportIpErrors",
    "IpRepHttpTotalReportIpTime",
    "IpRepUdpCurrRequests",
    "IpRepUdpQueueSize",
    "IpRepUdpTotalWaitTime",
    "IpRepUdpTotalClassifyIpRequests",
    "IpRepUdpTotalClassifyIpErrors",
    "IpRepUdpTotalClassifyIpTime",
    "IpRepUdpTotalReportIpRequests",
    "IpRepUdpTotalReportIpErrors",
    "IpRepUdpTotalReportIpTime",
    "IpRepRblCurrRequests",
    "IpRepRblQueueSize",
    "IpRepRblTotalWaitTime",
    "IpRepRblTotalClassifyIpRequests",
    "IpRepRblTotalClassifyIpErrors",
    "IpRepRblTotalClassifyIpTime",
    "IpRepDecisionManagerTotalRequests",
    "IpRepDecisionManagerTotalTempFail",
    "IpRepDecisionManagerTotalAccept",
    "IpRepDecisionManagerTotalPermFail",
    "IpRepDecisionManagerCacheSize",
};

using Table = std::span<const std::string_view>;

constexpr Table kTables[] = {kGeneral, kMessages, kAntiVirus, kVirusOutbreak, kOutbound, kUrlCategories, kIpReputation};
static_assert(std::ranges::all_of(kTables, [](Table table) { return table.size() <= kReportColumns; }));

}  // namespace

std::optional<ReportCell> FindReportCell(std::string_view counterName) {
    size_t number = 0;
    for (const Table table : kTables) {
        ++number;
        const auto name = std::ranges::find(table, counterName);
        if (name != table.end()) return ReportCell{number, static_cast<size_t>(name - table.begin())};
    }
    return std::nullopt;
}

}  // namespace VORNSDK

#include "stats/mib_groups.hpp"

#include "vornsdk/zsdk.h"

namespace VORNSDK {
namespace {

using S = CStatsCollector;
using enum SnmpType;

constexpr MibScalar kGeneral[] = {
    {"1.1", "TotalCenterRequests", &S::TotalCenterRequests},
    {"1.2", "TotalCommErrors", &S::TotalCommErrors},
    {"1.3", "TotalCenterRequestTime", &S::TotalCenterRequestTime},
};

constexpr MibScalar kEmail[] = {
    {"3.1.1", "VornTotalClassifyMessageRequests", &S::vornTotalClassifyMessageRequests},
    {"3.1.2", "VornTotalClassifyMessageCenterRequests", &S::vornTotalClassifyMessageCenterRequests},
    {"3.1.3", "VornTotalClassifyMessageErrors", &S::vornTotalClassifyMessageErrors},
    {"3.1.4", "VornTotalClassifyMessageCurrRequests", &S::vornTotalClassifyMessageCurrRequests},
    {"3.4.1", "VornTotalReportFPRequests", &S::vornTotalReportFPRequests},
    {"3.4.2", "VornTotalReportFPErrors", &S::vornTotalReportFPErrors},
    {"3.5.1", "VornTotalReportFNRequests", &S::vornTotalReportFNRequests},
    {"3.5.2", "VornTotalReportFNErrors", &S::vornTotalReportFNErrors},
    {"3.6.1", "VornTotalGetStatusRequests", &S::vornTotalGetStatusRequests},
    {"3.6.2", "VornTotalGetStatusErrors", &S::vornTotalGetStatusErrors},
    {"3.7.1", "VornCacheSize", &S::vornCacheSize, Gauge},
    {"3.8.1", "VornCacheTotalHits", &S::vornCacheTotalHits},
    {"3.8.2", "VornCacheTotalMisses", &S::vornCacheTotalMisses},
    {"3.8.3", "VornCacheTotalPopped", &S::vornCacheTotalPopped},
};

constexpr MibScalar kAntiSpam[] = {
    {"3.2.1", "VornTotalSuspected", &S::vornTotalSuspected},
    {"3.2.2", "VornTotalBulk", &S::vornTotalBulk},
    {"3.2.3", "VornTotalConfirmed", &S::vornTotalConfirmed},
    {"3.2.4", "VornTotalNonSpam", &S::vornTotalNonSpam},
    {"3.2.5", "VornTotalUnknown", &S::vornTotalUnknown},
    {"3.2.6", "VornTotalValidBulk", &S::vornTotalValidBulk},
    {"3.2.7", "VornTotalUnknownInternal", &S::vornTotalUnknownInternal},
    {"3.2.8", "VornTotalValidBulkInternal", &S::vornTotalValidBulkInternal},
    {"3.2.9", "VornTotalValidNonBulkInternal", &S::vornTotalValidNonBulkInternal},
};

constexpr MibScalar kVod[] = {
    {"3.3.1", "VornTotalVodMedium", &S::vornTotalVodMedium},
    {"3.3.2", "VornTotalVodHigh", &S::vornTotalVodHigh},
    {"3.3.3", "VornTotalVodVirus", &S::vornTotalVodVirus},
    {"3.3.4", "VornTotalVodNonVirus", &S::vornTotalVodNonVirus},
    {"3.3.5", "VornTotalVodUnknown", &S::vornTotalVodUnknown},
};

constexpr MibScalar kOutbound[] = {
    {"5.3.1", "OutBoundSenderIdCacheSize", &S::outBoundSenderIdCacheSize, Integer},
    {"5.3.2", "OutBoundPatternsCacheSize", &S::outBoundPatternsCacheSize, Integer},
    {"5.4.1", "OutBoundTotalMessagesThresholdCrossed", &S::outBoundTotalMessagesThresholdCrossed},
    {"5.4.2", "OutBoundTotalBulkThresholdCrossed", &S::outBoundTotalBulkThresholdCrossed},
    {"5.4.3", "OutBoundTotalSuspectedThresholdCrossed", &S::outBoundTotalSuspectedThresholdCrossed},
    {"5.4.4", "OutBoundTotalSpamThresholdCrossed", &S::outBoundTotalSpamThresholdCrossed},
    {"5.4.5", "OutBoundTotalVirusThresholdCrossed", &S::outBoundTotalVirusThresholdCrossed},
    {"5.4.6", "OutBoundTotalConfirmedThresholdCrossed", &S::outBoundTotalConfirmedThresholdCrossed},
    {"5.4.7", "OutBoundTotalRecipientsThresholdCrossed", &S::outBoundTotalRecipientsThresholdCrossed},
    {"5.5.1", "OutBoundTotalSamplesSentCenter", &S::outBoundTotalSamplesSentCenter},
};

constexpr MibScalar kWebSec[] = {
    {"2.1.1", "WebSecTotalClassifyUrlRequests", &S::webSecTotalClassifyUrlRequests},
    {"2.1.2", "WebSecTotalClassifyUrlCenterRequests", &S::webSecTotalClassifyUrlCenterRequests},
    {"2.1.3", "WebSecTotalClassifyUrlErrors", &S::webSecTotalClassifyUrlErrors},
    {"2.1.4", "WebSecTotalClassifyUrlCurrRequests", &S::webSecTotalClassifyUrlCurrRequests, Gauge},
    {"2.2.1", "WebSecTotalUnknown", &S::webSecTotalUnknown},
    {"2.3.1", "WebSecCacheSize", &S::webSecCacheSize, Gauge},
    {"2.3.2", "WebSecCacheFamilies", &S::webSecCacheFamilies, Gauge},
    {"2.3.3", "WebSecCacheChilds", &S::webSecCacheChilds, Gauge},
    {"2.3.4", "WebSecCachePending", &S::webSecCachePending, Gauge},
    {"2.3.5", "WebSecCacheTotalMemory", &S::webSecCacheTotalMemory},
    {"2.4.1", "WebSecCacheTotalHits", &S::WebSecCacheTotalHits},
    {"2.4.2", "WebSecCacheTotalMisses", &S::webSecCacheParentMisses},
    {"2.4.3", "WebSecCacheTotalPopped", &S::webSecCacheTotalPopped},
    {"2.4.4", "WebSecCacheParentHits", &S::webSecCacheParentHits},
    {"2.4.5", "WebSecCacheParentMisses", &S::webSecCacheParentMisses},
    {"2.4.6", "WebSecCacheSubParentHits", &S::webSecCacheSubParentHits},
    {"2.4.7", "WebSecCacheSubParentMisses", &S::webSecCacheSubParentMisses},
    {"2.4.8", "WebSecCacheChildHits", &S::webSecCacheChildHits},
    {"2.4.9", "WebSecCacheChildMisses", &S::webSecCacheChildMisses},
    {"2.4.10", "WebSecCachePendingHits", &S::webSecCachePendingHits},
    {"2.5.1", "WebSecCenterRequestsQueueSize", &S::webSecCenterRequestsQueueSize},
    {"2.10.1", "WebSecCacheTotalRules", &S::webSecCacheTotalRules, Gauge},
    {"2.10.2", "WebSecCacheTotalDeleted", &S::webSecCacheTotalDeleted},
    {"2.10.3", "WebSecCatRulesHits", &S::webSecCatRulesHits},
    {"2.10.4", "WebSecCatRulesMisses", &S::webSecCatRulesMisses},
    {"2.10.5", "WebSecDBKeyRulesHits", &S::webSecDBKeyRulesHits},
    {"2.10.6", "WebSecDBKeyRulesMisses", &S::webSecDBKeyRulesMisses},
    {"2.10.7", "WebSecEmbeddedRulesHits", &S::webSecEmbeddedRulesHits},
    {"2.10.8", "WebSecEmbeddedRulesMisses", &S::webSecEmbeddedRulesMisses},
    {"2.10.9", "WebSecDeletedHits", &S::webSecDeletedHits},
    {"2.10.10", "WebSecExpiredHits", &S::webSecExpiredHits},
    {"2.10.11", "WebSecGraceExpiredHits", &S::webSecGraceExpiredHits},
};

constexpr MibScalar kCustomCategories[] = {
    {"2.6.1", "WebSecTotalCustomClassifyUrlRequests", &S::webSecTotalCustomClassifyUrlRequests},
    {"2.6.2", "WebSecTotalCustomClassifyUrlErrors", &S::webSecTotalCustomClassifyUrlErrors},
    {"2.6.3", "WebSecTotalCustomClassifyUrlCurrRequests", &S::webSecTotalCustomClassifyUrlCurrRequests, Gauge},
    {"2.6.4", "WebSecCustomCategoriesCacheSize", &S::webSecCustomCategoriesCacheSize, Gauge},
    {"2.6.5", "WebSecCustomCategoryTotalUnknown", &S::webSecCustomCategoryTotalUnknown},
    {"2.6.6", "WebSecTotalCustomCategoryReturnedCategories", &S::webSecTotalCustomCategoryReturnedCategories},
    {"2.6.10.1", "WebSecCustomCategoriesCacheTotalExactHits", &S::webSecCustomCategoriesCacheTotalExactHits},
    {"2.6.10.2", "WebSecCustomCategoriesCacheTotalInheritedHits", &S::webSecCustomCategoriesCacheTotalInheritedHits},
    {"2.6.10.3", "WebSecTotalCustomClassifyUrlTime", &S::webSecTotalCustomClassifyUrlTime},
};

constexpr MibScalar kIpRep[] = {
    {"4.1.1", "IpRepTotalClassifyIpRequests", &S::ipRepTotalClassifyIpRequests},
    {"4.1.2", "IpRepTotalClassifyIpCenterRequests", &S::ipRepTotalClassifyIpCenterRequests},
    {"4.1.3", "IpRepTotalClassifyIpErrors", &S::ipRepTotalClassifyIpErrors},
    {"4.1.4", "IpRepTotalClassifyIpCurrRequests", &S::ipRepTotalClassifyIpCurrRequests, Gauge},
    {"4.2.1", "IpRepTotalReportIpRequests", &S::ipRepTotalReportIpRequests},
    {"4.2.2", "IpRepTotalReportIpErrors", &S::ipRepTotalReportIpErrors},
};

constexpr MibScalar kAntiVirus[] = {
    {"6.1.1", "AVTotalClassifyMessageRequests", &S::avTotalClassifyMessageRequests},
    {"6.1.2", "AVTotalClassifyMessageErrors", &S::avTotalClassifyMessageErrors},
    {"6.1.3", "AVTotalItemsScannedInMessages", &S::avTotalItemsScannedInMessages},
    {"6.1.4", "AVTotalMessagesInfected", &S::avTotalMessagesInfected},
    {"6.1.5", "AVTotalMessagesThreats", &S::avTotalMessagesThreats},
    {"6.2.1", "AVTotalClassifyObjectRequests", &S::avTotalClassifyObjectRequests},
    {"6.2.2", "AVTotalClassifyObjectErrors", &S::avTotalClassifyObjectErrors},
    {"6.2.3", "AVTotalItemsScannedInObjects", &S::avTotalItemsScannedInObjects},
    {"6.2.4", "AVTotalObjectsInfected", &S::avTotalObjectsInfected},
    {"6.2.5", "AVTotalObjectsThreats", &S::avTotalObjectsThreats},
};

constexpr MibGroup kServiceGroups[] = {
    {ZSDK_SERVICE_ANTI_SPAM | ZSDK_SERVICE_VIRUS_OUTBREAK, kEmail, "CreateGeneralEmailMib"},
    {ZSDK_SERVICE_ANTI_SPAM, kAntiSpam, "CreateAntiSpamMib"},
    {ZSDK_SERVICE_VIRUS_OUTBREAK, kVod, "CreateVodMib"},
    {ZSDK_SERVICE_OUTBOUND_SPAM, kOutbound, "CreateOutBoundMib"},
    {ZSDK_SERVICE_URL_CATEGORIES, kWebSec, "CreateWebSecMib"},
    {ZSDK_SERVICE_CUSTOM_CATEGORIES, kCustomCategories},
    {ZSDK_SERVICE_IP_REPUTATION, kIpRep, "CreateIpRepMib"},
    {ZSDK_SERVICE_ANTI_VIRUS, kAntiVirus, "CreateAVMib"},
};

}  // namespace

MibGroup GeneralMibGroup() { return {.scalars = kGeneral, .tracedAs = "CreateGeneralMib"}; }

std::span<const MibGroup> ServiceMibGroups() { return kServiceGroups; }

}  // namespace VORNSDK

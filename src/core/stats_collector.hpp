/*
 * Holds the statistics of one engine as a flat set of public members that the services change
 * directly. StatCounter members are striped running totals, while StatGauge members are single
 * values that are set or adjusted to follow a current size. No lock joins the members, so a reader
 * that takes several of them gets values from slightly different moments. Small helpers choose
 * between the message and object variants or add up related counters.
 */
#pragma once

#include <cstdint>

#include "core/stat_counter.hpp"

namespace VORNSDK {

// Everything that one engine counts, under the names that the statistics publish. It outlives the services, which
// count into it from any thread. "CurrRequests" are calls in progress; "Time" is in milliseconds.
class CStatsCollector {
public:
    // Message classification.
    StatCounter vornTotalClassifyMessageRequests;
    // One of the three terms of TotalCenterRequests; the URL and IP counters are the other two.
    StatCounter vornTotalClassifyMessageCenterRequests;
    StatCounter vornTotalClassifyMessageErrors;
    // Goes down as well as up, so a call must take its 1 back on the thread that added it, as
    // StatCounter's subtraction demands.
    StatCounter vornTotalClassifyMessageCurrRequests;
    StatCounter vornCenterCommErrors;
    // A running sum, not an average. It wraps to 0 after 4,294,967,296 ms, which is about 49.7
    // days of added-up request time.
    StatCounter vornCenterRequestTime;
    StatCounter vornTotalReportFPRequests;
    StatCounter vornTotalReportFPErrors;
    StatCounter vornTotalReportFNRequests;
    StatCounter vornTotalReportFNErrors;
    // GetCommStatus and GetLastCommStatusWithDesc raise it on entry, before the outcome is known;
    // GetLastCommStatus leaves it alone.
    StatCounter vornTotalGetStatusRequests;
    // GetCommStatus lets a CAuthError pass without counting it here.
    StatCounter vornTotalGetStatusErrors;

    // Its verdicts.
    StatCounter vornTotalSuspected;
    StatCounter vornTotalBulk;
    StatCounter vornTotalConfirmed;
    StatCounter vornTotalNonSpam;
    StatCounter vornTotalUnknown;
    StatCounter vornTotalUnknownInternal;
    StatCounter vornTotalValidBulk;
    StatCounter vornTotalValidBulkInternal;
    StatCounter vornTotalValidNonBulkInternal;
    StatCounter vornTotalVodMedium;
    StatCounter vornTotalVodHigh;
    StatCounter vornTotalVodVirus;
    StatCounter vornTotalVodNonVirus;
    StatCounter vornTotalVodUnknown;

    // The anti-spam result cache.
    StatGauge vornCacheSize;
    StatCounter vornCacheTotalHits;
    StatCounter vornCacheTotalMisses;
    StatCounter vornCacheTotalPopped;

    // IP reputation. Reports are published, but not counted.
    StatCounter ipRepTotalClassifyIpRequests;
    StatCounter ipRepTotalClassifyIpCenterRequests;
    StatCounter ipRepTotalClassifyIpErrors;
    StatCounter ipRepTotalClassifyIpCurrRequests;
    StatCounter ipRepCenterCommErrors;
    StatCounter ipRepCenterRequestTime;
    StatCounter ipRepTotalReportIpRequests;
    StatCounter ipRepTotalReportIpErrors;

    // Outbound sender tracking.
    StatGauge outBoundSenderIdCacheSize;
    StatGauge outBoundPatternsCacheSize;
    StatCounter outBoundTotalSamplesSentCenter;
    // CountOutboundResult reaches this and the other threshold counters through its table, so a
    // new one needs a row there as well.
    StatCounter outBoundTotalMessagesThresholdCrossed;
    StatCounter outBoundTotalBulkThresholdCrossed;
    StatCounter outBoundTotalSuspectedThresholdCrossed;
    StatCounter outBoundTotalSpamThresholdCrossed;
    StatCounter outBoundTotalVirusThresholdCrossed;
    StatCounter outBoundTotalConfirmedThresholdCrossed;
    StatCounter outBoundTotalRecipientsThresholdCrossed;

    // Anti-virus.
    StatCounter avTotalClassifyMessageRequests;
    // CountAVError raises either this or avTotalClassifyObjectErrors, never both for one call.
    StatCounter avTotalClassifyMessageErrors;
    StatCounter avTotalClassifyObjectRequests;
    StatCounter avTotalClassifyObjectErrors;
    StatCounter avTotalItemsScannedInMessages;
    StatCounter avTotalItemsScannedInObjects;
    StatCounter avTotalMessagesInfected;
    StatCounter avTotalObjectsInfected;
    StatCounter avTotalMessagesThreats;
    StatCounter avTotalObjectsThreats;

    // URL categorisation.
    StatCounter webSecTotalClassifyUrlRequests;
    StatCounter webSecTotalClassifyUrlCenterRequests;
    StatCounter webSecTotalClassifyUrlErrors;
    StatCounter webSecTotalClassifyUrlCurrRequests;
    StatCounter webSecCenterCommErrors;
    StatCounter webSecCenterRequestTime;
    // Being a gauge, it is a single atomic that may be raised on one thread and lowered on
    // another, unlike the CurrRequests counters.
    StatGauge webSecCenterRequestsQueueSize;
    StatCounter webSecTotalUnknown;

    // Its lookups.
    StatCounter webSecCacheParentHits;
    StatCounter webSecCacheParentMisses;
    StatCounter webSecCacheSubParentHits;
    StatCounter webSecCacheSubParentMisses;
    StatCounter webSecCacheChildHits;
    StatCounter webSecCacheChildMisses;
    // Not part of WebSecCacheTotalHits, which adds only the parent, sub-parent and child hits.
    StatCounter webSecCachePendingHits;
    StatCounter webSecCatRulesHits;
    StatCounter webSecCatRulesMisses;
    StatCounter webSecDBKeyRulesHits;
    StatCounter webSecDBKeyRulesMisses;
    StatCounter webSecEmbeddedRulesHits;
    StatCounter webSecEmbeddedRulesMisses;
    StatCounter webSecDeletedHits;
    StatCounter webSecExpiredHits;
    StatCounter webSecGraceExpiredHits;

    // The URL category cache.
    StatGauge webSecCacheSize;
    StatGauge webSecCacheFamilies;
    StatGauge webSecCacheChilds;
    StatGauge webSecCachePending;
    // StatGauge::Set keeps the low 32 bits of a size_t: 4,294,967,297 is stored as 1.
    StatGauge webSecCacheTotalMemory;
    StatGauge webSecCacheTotalRules;
    StatGauge webSecCacheTotalDeleted;
    StatCounter webSecCacheTotalPopped;

    // Custom categories.
    StatCounter webSecTotalCustomClassifyUrlRequests;
    StatCounter webSecTotalCustomClassifyUrlErrors;
    StatCounter webSecTotalCustomClassifyUrlCurrRequests;
    StatCounter webSecTotalCustomClassifyUrlTime;
    StatCounter webSecCustomCategoryTotalUnknown;
    StatCounter webSecTotalCustomCategoryReturnedCategories;
    StatGauge webSecCustomCategoriesCacheSize;
    StatCounter webSecCustomCategoriesCacheTotalExactHits;
    StatCounter webSecCustomCategoriesCacheTotalInheritedHits;

    // The conditional yields a reference to the chosen member, so the increment reaches the member
    // itself and not a copy.
    void CountAVError(bool isMessage) { ++(isMessage ? avTotalClassifyMessageErrors : avTotalClassifyObjectErrors); }
    void CountAVInfected(bool isMessage) { ++(isMessage ? avTotalMessagesInfected : avTotalObjectsInfected); }

    // Counts once for each kind of threshold that has a bit in `changedBits` (ZSDKSenderThreshold).
    void CountOutboundResult(uint32_t changedBits);

    // Sums, which wrap like their terms.
    uint32_t TotalCenterRequests() const;
    uint32_t TotalCommErrors() const;
    uint32_t TotalCenterRequestTime() const;
    // For example, 3 parent, 2 sub-parent and 4 child hits give 9.
    uint32_t WebSecCacheTotalHits() const;
};

}  // namespace VORNSDK

/*
 * Scans a classified message for viruses and writes the findings into its result.
 * HandleMessageScanning first rules out the cases without a scan, then lets ScanMessageWithAV fill
 * in the detections, and only after that turns them into a threat level and reports them, as the
 * settings ask. A failed scan is traced and the classification goes on without it.
 */
#include "message/classify/virus_scan.hpp"

#include "av/object_scan.hpp"
#include "av/threat_report.hpp"
#include "center/session_broker.hpp"
#include "kwb/base/trace.hpp"
#include "message/query/classify_request.hpp"
#include "vornsdk/exceptions.hpp"
#include "vornsdk/zsdk.h"

namespace VORNSDK {
namespace {

// Programs that are merely unwanted stay one level below a virus.
VodLevel OutbreakLevelOf(const CAVDetectionResultList& detections) {
    // Stays Unknown for an empty list or one with only ZSDK_AV_TYPE_NONE. Adware followed by a
    // type not named here gives High first and then Virus, which ends the search at once.
    VodLevel level = VodLevel::Unknown;
    for (const auto& detection : detections) {
        switch (detection->GetDetectionType()) {
            case ZSDK_AV_TYPE_NONE:
                break;
            case ZSDK_AV_TYPE_ADWARE:
            case ZSDK_AV_TYPE_APPLICATION:
            case ZSDK_AV_TYPE_PACKER:
                level = VodLevel::High;
                break;
            default:
                return VodLevel::Virus;
        }
    }
    return level;
}

void ConvertToOutbreakLevel(CClass& result, const CSettings& settings) {
    if (!result.avResults) {
        kwb::KwbTrace("CMain::HandleMessageScanning(): Failed to convert AV2VOD, failed to retrieve AV results");
    } else if (result.avResults->GetCount() > 0) {
        result.vodLevel = OutbreakLevelOf(*result.avResults);
        result.SetAVResults(result.avResults, settings);
    }
}

}  // namespace

void MessageVirusScan::HandleMessageScanning(CSession& session, const CMessage& message, CClass& result,
                                             bool isAsync) const {
    const CSettings& settings = *session.GetSettings();
    if (!settings.IsAVEnabled()) return;
    // The classification itself stands; only the scan is left out when the call has a context.
    if (isAsync) {
        kwb::KwbTrace(
            "[%s:%d] [CMain::HandleMessageScanning()] AV is enabled, but working in Async mode. Message will not be "
            "scanned using AV.",
            KWB_HERE);
        return;
    }
    if (!settings.RunsAVIfSpam() && settings.IsInRunAVIfSpamClassifications(static_cast<int32_t>(result.GetClass()))) {
        // An empty list is set, so that a skipped scan does not look like a failed one, which sets
        // no list.
        result.SetAVResults(kwb::MakeRef<CAVDetectionResultList>(), settings);
        kwb::KwbTrace(
            "[%s:%d] [CMain::HandleMessageScanning()] Message classified as spam (according to "
            "RunAVIfSpamClassifications config) skipping AV scanning",
            KWB_HERE);
        return;
    }

    ScanMessageWithAV(message, result);
    // Comes after the scan, whose detections it reads from the result.
    if (settings.IsVodEnabled() && settings.IsAV2VodEnabled()) ConvertToOutbreakLevel(result, settings);
    if (settings.IsLogVirusTransactionsEnabled() && result.avResults && result.avResults->GetCount() > 0) {
        // Built from the signature, which ComputeClass attached to the result. It lives only in
        // this block, and the report gets a pointer to it.
        const CProtocolRequestOPClassifyMessage description(*result.signature, QueryKind::QueryMode);
        ReportAVThreat(session, *result.avResults, &description);
    }
}

void MessageVirusScan::ScanMessageWithAV(const CMessage& message, CClass& result) const {
    const CPtr<CSession> session = broker_.GetSession();
    try {
        const ScanTarget target{.stream = message.stream.Get(), .name = "email.msg", .kind = ScanKind::Message};
        // A null list means that the scan failed, while an empty one is a valid outcome and is
        // stored.
        if (const auto detections = ClassifyObject(engine_, *session, target)) {
            result.SetAVResults(detections, *session->GetSettings());
        } else {
            kwb::KwbTrace("[%s:%d] [CMain::ScanMessageWithAV()] Error scanning for viruses", KWB_HERE);
        }
    } catch (const CGeneralError& error) {
        kwb::KwbTrace("[CMain::ScanMessageWithAV()] Exception caught while scanning message for viruses, error: %d, %s",
                      error.Code(), error.Text());
    }
}

}  // namespace VORNSDK

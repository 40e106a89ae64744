/*
 * Takes one scan request from its counters to its result. The request is counted first, then the
 * engine is made ready, and a scanner made for this call alone does the work. A null list and an
 * empty one differ: null counts as an AV error, while an empty one means that nothing was detected
 * and adds to no further counter.
 */
#include "av/object_scan.hpp"

#include "av/threat_report.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

// Counts a failed start before passing the exception on, because the caller's own count after the
// scan is then not reached.
void GetReadyToScan(CAVEngine& engine, const CPtr<CSettings>& settings, bool isMessage) try {
    const bool waits = settings->Config().av.waitForUpdatedDefFiles;
    ThrowIfNotStarted(waits ? engine.InitWithCurrentDefinitions(settings) : engine.Init(settings), "ClassifyObject");
} catch (const CGeneralError&) {
    engine.Stats().CountAVError(isMessage);
    throw;
}

}  // namespace

kwb::CRefCount<CAVDetectionResultList> ClassifyObject(CAVEngine& engine, CSession& session, const ScanTarget& target) {
    const CPtr<CSettings>& settings = session.GetSettings();
    CStatsCollector& stats = engine.Stats();
    const bool isMessage = target.kind == ScanKind::Message;
    ++(isMessage ? stats.avTotalClassifyMessageRequests : stats.avTotalClassifyObjectRequests);

    GetReadyToScan(engine, settings, isMessage);
    const auto detections = CAVScanner(engine, *settings).ClassifyObject(target);
    if (!detections) {
        stats.CountAVError(isMessage);
    } else if (detections->GetCount() > 0) {
        stats.CountAVInfected(isMessage);
        if (!isMessage && settings->IsLogVirusTransactionsEnabled()) ReportAVThreat(session, *detections);
    }
    return detections;
}

}  // namespace VORNSDK

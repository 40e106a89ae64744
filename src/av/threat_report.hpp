#pragma once

#include "av/detection_result.hpp"
#include "center/session.hpp"

namespace VORNSDK {

// Tells the Center of the detections, without waiting for its answer where the transport can queue. `message` writes
// the body of the ClassifyMessage request for the infected message, and is null for any other object.
// A report that fails is traced and nothing more: the caller's verdict stands.
void ReportAVThreat(CSession& session, const CAVDetectionResultList& detections,
                    const IWriteableObject* message = nullptr);

}  // namespace VORNSDK

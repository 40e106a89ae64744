#pragma once

#include "av/scanner.hpp"
#include "center/session.hpp"

namespace VORNSDK {

// One scan from start to end: waits for the definitions if so configured, starts the engine, scans and counts. The
// threats of a host's object go to the Center; those of a message are the caller's to report, along with the message.
// Empty when the scan failed. Throws CGeneralError when the engine cannot scan at all.
kwb::CRefCount<CAVDetectionResultList> ClassifyObject(CAVEngine& engine, CSession& session, const ScanTarget& target);

}  // namespace VORNSDK

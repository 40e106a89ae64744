#pragma once

#include <memory>
#include <string>

#include "av/av_engine.hpp"
#include "av/detection_result.hpp"
#include "core/stream.hpp"

namespace VORNSDK {

struct ScanTarget {
    IStream* stream = nullptr;  // Without one, `name` is the path of a file.
    std::string name{};
    ScanKind kind = ScanKind::Object;
};

// Scans on a context of its own, so any number of scanners can run side by side. It must not outlive its arguments.
class CAVScanner {
public:
    // The engine must be running. Throws CGeneralError when the library refuses the definitions.
    CAVScanner(CAVEngine& engine, const CSettings& settings);

    // Empty when the scan failed or was cut short. Errors of the host's stream are thrown.
    kwb::CRefCount<CAVDetectionResultList> ClassifyObject(const ScanTarget& target);

private:
    // True when the scan ran to its end.
    bool ScanFile(const std::string& path, DetectionCollector& collector);
    bool ScanStream(IStream& stream, const std::string& name, DetectionCollector& collector);

    CAVEngine& engine_;
    const CSettings& settings_;
    const std::unique_ptr<CAVMainContext> context_;
};

}  // namespace VORNSDK

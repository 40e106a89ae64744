#pragma once

#include <string>

#include "av/av_engine.hpp"
#include "av/scanner.hpp"
#include "engine/engine_context.hpp"
#include "engine/service_cycle.hpp"

namespace VORNSDK {

// Virus scanning. Every operation throws CCommError 201 without a session, and starts the scanning library if need be,
// throwing CGeneralError when that fails.
class AVService {
public:
    explicit AVService(EngineContext& context)
        : context_(context), engine_(context.StartUpSettings()->Config().av.defPath, context.Stats()) {}

    // Empty when the scan failed.
    kwb::CRefCount<CAVDetectionResultList> ClassifyObject(const ScanTarget& target);

    // True when the definitions are current afterwards.
    bool UpdateAVDefFile();

    // While virus scanning is switched off these three start nothing and give the empty text.
    std::string GetAVSdkVersion();
    std::string GetAVScanEngineVersion();
    std::string GetAVDefFileVersion(int32_t selector);

    // For the scans of messages.
    CAVEngine& Engine() { return engine_; }

    // The service manager's step.
    void StartIfEnabled(const ServiceCycle& cycle);

private:
    bool StartForQuery(const char* operation);

    EngineContext& context_;
    CAVEngine engine_;
};

}  // namespace VORNSDK

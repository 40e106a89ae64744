/*
 * Runs virus scans, definition updates and version queries on one scanning engine, using the
 * settings of the broker's session. Version queries go through StartForQuery, which checks the
 * switch and starts the engine first; an update starts the engine without asking the switch.
 */
#include "engine/av_service.hpp"

#include "av/object_scan.hpp"
#include "kwb/base/trace.hpp"

namespace VORNSDK {

kwb::CRefCount<CAVDetectionResultList> AVService::ClassifyObject(const ScanTarget& target) {
    // The qualified name reaches the free function; unqualified, the lookup would stop at this
    // member.
    return VORNSDK::ClassifyObject(engine_, *context_.Broker().GetSession(), target);
}

bool AVService::UpdateAVDefFile() {
    ThrowIfNotStarted(engine_.Init(context_.Broker().GetSession()->GetSettings()), "UpdateAVDefFile");
    return engine_.UpdateDefFile();
}

std::string AVService::GetAVSdkVersion() { return StartForQuery("GetAVSdkVersion") ? engine_.GetSdkVersion() : ""; }

std::string AVService::GetAVScanEngineVersion() {
    return StartForQuery("GetAVScanEngineVersion") ? engine_.GetScanEngineVersion() : "";
}

std::string AVService::GetAVDefFileVersion(int32_t selector) {
    return StartForQuery("GetAVDefFileVersion") ? engine_.GetDefFileVersion(selector) : "";
}

void AVService::StartIfEnabled(const ServiceCycle& cycle) {
    if (!cycle.settings.IsAVEnabled()) return;
    // A value from Init means failure. It is traced here, not thrown, so the service manager's
    // step returns normally.
    if (const auto reason = engine_.Init(cycle.session->GetSettings())) {
        kwb::KwbTrace("CMain::ServiceManagerThread() AV Engine Failed to Initialize. Error: %s", reason->c_str());
    }
}

bool AVService::StartForQuery(const char* operation) {
    const CPtr<CSettings> settings = context_.Broker().GetSession()->GetSettings();
    if (!settings->IsAVEnabled()) return false;
    ThrowIfNotStarted(engine_.Init(settings), operation);
    return true;
}

}  // namespace VORNSDK

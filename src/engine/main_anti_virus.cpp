/*
 * Turns the host's stream handle and C strings into the service's types and passes the anti-virus
 * calls on. Version texts go back as vornstring copies.
 */
#include "core/host_text.hpp"
#include "engine/handles.hpp"
#include "engine/main_impl.hpp"

namespace VORNSDK {

CPtr<ZSDKAVScanResultList> CMainImpl::ClassifyObject(ZSDKStream* stream, const char* name, bool isMessage) {
    // Holds a reference of its own, so the stream survives the scan even if the host closes its
    // handle meanwhile.
    const CPtr<IStream> held = UnwrapOptional(stream);
    return services_.av.ClassifyObject({.stream = held.Get(),
                                        .name = std::string(HostText(name)),
                                        .kind = isMessage ? ScanKind::Message : ScanKind::Object});
}

bool CMainImpl::UpdateAVDefFile() { return services_.av.UpdateAVDefFile(); }

// vornstring copies the text while the temporary std::string still exists.
vornstring CMainImpl::GetAVSdkVersion() { return services_.av.GetAVSdkVersion().c_str(); }

vornstring CMainImpl::GetAVScanEngineVersion() { return services_.av.GetAVScanEngineVersion().c_str(); }

vornstring CMainImpl::GetAVDefFileVersion(int32_t selector) {
    return services_.av.GetAVDefFileVersion(selector).c_str();
}

}  // namespace VORNSDK

#include "api/guard.hpp"
#include "core/host_text.hpp"
#include "engine/main_impl.hpp"
#include "message/model/class_result.hpp"

using namespace VORNSDK;

// These handles carry no reference, and are the addresses of the objects themselves.
namespace {

AVService& ServiceOf(ZSDKMain* engine) { return Unwrap(engine).AllServices().av; }

CAVDetectionResultList* ListOf(ZSDKAVScanResultList* list) { return reinterpret_cast<CAVDetectionResultList*>(list); }

CAVDetectionResult* DetectionOf(ZSDKAVScanResult* detection) {
    return reinterpret_cast<CAVDetectionResult*>(detection);
}

template <class GetList>
ZSDKAVScanResultList* GuardList(GetList getList) {
    return Guard<ZSDKAVScanResultList*>(nullptr, [&] {
        kwb::CRefCount<CAVDetectionResultList> list = getList();
        if (!list) throw CGeneralError(kErrorGeneral, "Failed to get AV scan results");
        return reinterpret_cast<ZSDKAVScanResultList*>(CAVDetectionResultList::Disown(std::move(list)));
    });
}

// Taking a reference and dropping it again destroys what nothing else holds.
int32_t CloseUncounted(const kwb::CRefCountNumber* object) {
    const kwb::CRefCount<const kwb::CRefCountNumber> passing(object);
    return 0;
}

}  // namespace

ZSDKAVScanResultList* ZSDKMain_ClassifyObject(ZSDKMain* engine, ZSDKStream* stream, const char* name) {
    return GuardList([&] {
        const CPtr<IStream> held(UnwrapOptional(stream));
        return ServiceOf(engine).ClassifyObject({.stream = held.Get(), .name = std::string(HostText(name))});
    });
}

ZSDKAVScanResultList* ZSDKClass_GetAVScanResultList(ZSDKClass* result) {
    return GuardList([&] { return Unwrap(result).avResults; });
}

int32_t ZSDKMain_UpdateAVDefFile(ZSDKMain* engine) {
    return GuardFlag([&] { return ServiceOf(engine).UpdateAVDefFile(); });
}

zsdkstring ZSDKMain_GetAVSdkVersion(ZSDKMain* engine) {
    return GuardText([&] { return ServiceOf(engine).GetAVSdkVersion(); });
}

zsdkstring ZSDKMain_GetAVScanEngineVersion(ZSDKMain* engine) {
    return GuardText([&] { return ServiceOf(engine).GetAVScanEngineVersion(); });
}

zsdkstring ZSDKMain_GetAVDefFileVersion(ZSDKMain* engine, int32_t selector) {
    return GuardText([&] { return ServiceOf(engine).GetAVDefFileVersion(selector); });
}

int32_t ZSDKAVScanResultList_GetCount(ZSDKAVScanResultList* list) { return ListOf(list)->GetCount(); }

ZSDKAVScanResult* ZSDKAVScanResultList_GetAt(ZSDKAVScanResultList* list, int32_t index) {
    return reinterpret_cast<ZSDKAVScanResult*>(ListOf(list)->GetAt(index).Get());
}

int32_t ZSDKAVScanResultList_Close(ZSDKAVScanResultList* list) { return CloseUncounted(ListOf(list)); }

int32_t ZSDKAVScanResult_GetResult(ZSDKAVScanResult* detection) { return DetectionOf(detection)->GetResult(); }

int32_t ZSDKAVScanResult_GetDetectionType(ZSDKAVScanResult* detection) {
    return DetectionOf(detection)->GetDetectionType();
}

int32_t ZSDKAVScanResult_GetDetectionAccuracy(ZSDKAVScanResult* detection) {
    return DetectionOf(detection)->GetDetectionAccuracy();
}

zsdkstring ZSDKAVScanResult_GetDetectionName(ZSDKAVScanResult* detection) {
    return GuardText([&] { return DetectionOf(detection)->GetDetectionName(); });
}

int32_t ZSDKAVScanResult_Close(ZSDKAVScanResult* detection) { return CloseUncounted(DetectionOf(detection)); }

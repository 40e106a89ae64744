#include "api/guard.hpp"
#include "message/model/class_result.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

// The handles of lists and detections carry no reference.
namespace {

CAVDetectionResult* DetectionOf(ZSDKAVScanResult* detection) {
    return reinterpret_cast<CAVDetectionResult*>(detection);
}

template <class GetList>
ZSDKAVScanResultList* GuardList(GetList getList) {
    return Guard<ZSDKAVScanResultList*>(nullptr, [&] {
        CPtr<ZSDKAVScanResultList> list = getList();
        if (!list) throw CGeneralError(kErrorGeneral, "Failed to get AV scan results");
        return CAVDetectionResultList::Disown(std::move(list));
    });
}

// Taking a reference and dropping it again destroys what nothing else holds.
template <class Object>
int32_t CloseUncounted(Object* object) {
    const CPtr<Object> passing(object);
    return 0;
}

}  // namespace

ZSDKAVScanResultList* ZSDKMain_ClassifyObject(ZSDKMain* engine, ZSDKStream* stream, const char* name) {
    return GuardList([&] { return Unwrap(engine).ClassifyObject(stream, name); });
}

ZSDKAVScanResultList* ZSDKClass_GetAVScanResultList(ZSDKClass* result) {
    return GuardList([&] { return Unwrap(result).avResults; });
}

int32_t ZSDKMain_UpdateAVDefFile(ZSDKMain* engine) {
    return GuardFlag([&] { return Unwrap(engine).UpdateAVDefFile(); });
}

zsdkstring ZSDKMain_GetAVSdkVersion(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).GetAVSdkVersion(); });
}

zsdkstring ZSDKMain_GetAVScanEngineVersion(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).GetAVScanEngineVersion(); });
}

zsdkstring ZSDKMain_GetAVDefFileVersion(ZSDKMain* engine, int32_t selector) {
    return GuardText([&] { return Unwrap(engine).GetAVDefFileVersion(selector); });
}

int32_t ZSDKAVScanResultList_GetCount(ZSDKAVScanResultList* list) { return Unwrap(list).GetCount(); }

ZSDKAVScanResult* ZSDKAVScanResultList_GetAt(ZSDKAVScanResultList* list, int32_t index) {
    return reinterpret_cast<ZSDKAVScanResult*>(Unwrap(list).GetAt(index).Get());
}

int32_t ZSDKAVScanResultList_Close(ZSDKAVScanResultList* list) { return CloseUncounted(list); }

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

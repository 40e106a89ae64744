#pragma once

#include "vornsdk/object.hpp"

// In C++ the handles of the C interface are counted objects: a CPtr holds one, and its Get() goes to the C functions.
struct ZSDKMain : VORNSDK::IObject {};
struct ZSDKStream : VORNSDK::IObject {};
struct ZSDKAsyncContext : VORNSDK::IObject {};
struct ZSDKMessage : VORNSDK::IObject {};
struct ZSDKEnvelope : VORNSDK::IObject {};
struct ZSDKRecipients : VORNSDK::IObject {};
struct ZSDKSignature : VORNSDK::IObject {};
struct ZSDKClass : VORNSDK::IObject {};
struct ZSDKSenderID : VORNSDK::IObject {};
struct ZSDKUrlCat : VORNSDK::IObject {};
struct ZSDKUrlCatList : VORNSDK::IObject {};
struct ZSDKAVScanResultList : VORNSDK::IObject {};

namespace VORNSDK {

// Takes over the reference that a C function has handed out, so that no Close is due: Adopt(ZSDKStream_Create()).
template <class Handle>
CPtr<Handle> Adopt(Handle* handle) {
    CPtr<Handle> held = handle;
    if (handle) handle->Release();
    return held;
}

// The C functions hand these lists out without a reference. A plain CPtr holds one.
void Adopt(ZSDKAVScanResultList* list) = delete;

}  // namespace VORNSDK

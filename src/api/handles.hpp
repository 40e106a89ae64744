#pragma once

#include "vornsdk/object.hpp"
#include "vornsdk/zsdk.h"

namespace VORNSDK {
class CAsyncContext;
class CClass;
class CEnvelope;
class CMainImpl;
class CMessage;
class CMessageSignature;
class CRecipients;
struct CSenderID;
class CUrlCat;
class CUrlCatList;
class ZSDKStreamImpl;
}  // namespace VORNSDK

// The class behind each kind of counted handle. A handle is always the address of the object's IObject, whatever other
// bases the class has.
// clang-format off
struct ZSDKAsyncContext { using Object = VORNSDK::CAsyncContext; };
struct ZSDKClass        { using Object = VORNSDK::CClass; };
struct ZSDKEnvelope     { using Object = VORNSDK::CEnvelope; };
struct ZSDKMain         { using Object = VORNSDK::CMainImpl; };
struct ZSDKMessage      { using Object = VORNSDK::CMessage; };
struct ZSDKRecipients   { using Object = VORNSDK::CRecipients; };
struct ZSDKSenderID     { using Object = VORNSDK::CSenderID; };
struct ZSDKSignature    { using Object = VORNSDK::CMessageSignature; };
struct ZSDKStream       { using Object = VORNSDK::ZSDKStreamImpl; };
struct ZSDKUrlCat       { using Object = VORNSDK::CUrlCat; };
struct ZSDKUrlCatList   { using Object = VORNSDK::CUrlCatList; };
struct ZSDKWebSecStats  { using Object = VORNSDK::CMainImpl; };
// clang-format on

namespace VORNSDK {

// For an argument that may be NULL.
template <class Handle>
typename Handle::Object* UnwrapOptional(Handle* handle) {
    return static_cast<typename Handle::Object*>(reinterpret_cast<IObject*>(handle));
}

template <class Handle>
typename Handle::Object& Unwrap(Handle* handle) {
    return *UnwrapOptional(handle);
}

// Gives the pointer's reference to the host. An empty pointer gives NULL.
template <class Handle, class T>
Handle* HandOver(CPtr<T> object) {
    const IObject* const root = object.Detach();
    return reinterpret_cast<Handle*>(const_cast<IObject*>(root));
}

template <class Handle>
int32_t CloseHandle(Handle* handle) {
    if (handle) reinterpret_cast<IObject*>(handle)->Release();
    return 0;
}

}  // namespace VORNSDK

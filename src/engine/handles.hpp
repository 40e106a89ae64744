/*
 * Connects the handles that a host holds with the classes behind them. Behind names the class for
 * a handle type, the unwrap functions cast down to it, and HandOver and CloseHandle pass a
 * reference out to the host and take it back. The classes are only declared here, so code that
 * unwraps a handle must include the definition of its class.
 */
#pragma once

#include "vornsdk/handles.hpp"
#include "vornsdk/zsdk.h"

namespace VORNSDK {

class CAsyncContext;
class CAVDetectionResultList;
class CClass;
class CMain;
class CMessageSignature;
class CRecipients;
class CUrlCat;
class CUrlCatList;
class ZSDKStreamImpl;
struct CEnvelope;
struct CMessage;
struct CSenderID;

// The class that derives from each kind of handle.
// clang-format off
template <class Handle> struct Behind;
// The primary template has no body, so unwrapping a handle type without a line here does not
// compile.
template <> struct Behind<ZSDKAsyncContext>     { using Object = CAsyncContext; };
template <> struct Behind<ZSDKAVScanResultList> { using Object = CAVDetectionResultList; };
template <> struct Behind<ZSDKClass>            { using Object = CClass; };
template <> struct Behind<ZSDKEnvelope>         { using Object = CEnvelope; };
template <> struct Behind<ZSDKMain>             { using Object = CMain; };
template <> struct Behind<ZSDKMessage>          { using Object = CMessage; };
template <> struct Behind<ZSDKRecipients>       { using Object = CRecipients; };
template <> struct Behind<ZSDKSenderID>         { using Object = CSenderID; };
template <> struct Behind<ZSDKSignature>        { using Object = CMessageSignature; };
template <> struct Behind<ZSDKStream>           { using Object = ZSDKStreamImpl; };
template <> struct Behind<ZSDKUrlCat>           { using Object = CUrlCat; };
template <> struct Behind<ZSDKUrlCatList>       { using Object = CUrlCatList; };
// clang-format on

// For an argument that may be NULL.
template <class Handle>
typename Behind<Handle>::Object* UnwrapOptional(Handle* handle) {
    // The cast is not checked at run time: the handle must really be an object of the mapped
    // class. Null stays null.
    return static_cast<typename Behind<Handle>::Object*>(handle);
}

template <class Handle>
typename Behind<Handle>::Object& Unwrap(Handle* handle) {
    // Dereferences at once, so the handle must not be NULL.
    return *UnwrapOptional(handle);
}

// Gives the pointer's reference to the host. An empty pointer gives NULL.
template <class Handle>
Handle* HandOver(CPtr<const Handle> object) {
    // The host then owes one CloseHandle for this reference.
    return const_cast<Handle*>(object.Detach());
}

inline int32_t CloseHandle(IObject* handle) {
    // NULL is accepted and does nothing. The result is 0 either way, not the remaining count.
    if (handle) handle->Release();
    return 0;
}

}  // namespace VORNSDK

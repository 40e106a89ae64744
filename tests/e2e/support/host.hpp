#pragma once

#include <memory>
#include <string>

#include "vornsdk/zsdk.h"

// What a C++ host would put around the C interface. Free of GoogleTest, so that benchmarks can use it too.
namespace test {

// Closes its handle, and passes for it: `const Engine engine(ZSDKMain_Create(text)); ZSDKMain_Authenticate(engine);`
template <class T, int32_t (*Close)(T*)>
class Handle {
public:
    explicit Handle(T* handle = nullptr) : handle_(handle, Close) {}

    operator T*() const { return handle_.get(); }
    void Reset() { handle_.reset(); }

private:
    std::unique_ptr<T, int32_t (*)(T*)> handle_;
};

using AsyncContext = Handle<ZSDKAsyncContext, ZSDKAsyncContext_Close>;
using Class = Handle<ZSDKClass, ZSDKClass_Close>;
using Engine = Handle<ZSDKMain, ZSDKMain_Close>;
using Envelope = Handle<ZSDKEnvelope, ZSDKEnvelope_Close>;
using Message = Handle<ZSDKMessage, ZSDKMessage_Close>;
using Recipients = Handle<ZSDKRecipients, ZSDKRecipients_Close>;
using ScanResults = Handle<ZSDKAVScanResultList, ZSDKAVScanResultList_Close>;
using SenderId = Handle<ZSDKSenderID, ZSDKSenderID_Close>;
using Signature = Handle<ZSDKSignature, ZSDKSignature_Close>;
using Stream = Handle<ZSDKStream, ZSDKStream_Close>;
using UrlCat = Handle<ZSDKUrlCat, ZSDKUrlCat_Close>;
using UrlCatList = Handle<ZSDKUrlCatList, ZSDKUrlCatList_Close>;

inline constexpr char kNull[] = "(NULL)";

// Frees the text and returns a copy of it, or kNull.
inline std::string Take(zsdkstring text) {
    std::string copy = text ? zsdkstring_getstring(text) : kNull;
    zsdkstring_close(text);
    return copy;
}

}  // namespace test

#pragma once

#include <cstdint>

#include "vornsdk/exceptions.hpp"
#include "vornsdk/object.hpp"
#include "vornsdk/ptr.hpp"
#include "vornsdk/vornstring.hpp"
#include "vornsdk/zsdk.h"

namespace VORNSDK {

// One running engine, for hosts written in C++. Each operation does what the ZSDKMain_ function of its name does, but
// reports a failure by throwing a CException. The last release stops the engine.
class CMain : public IObject {
public:
    // The same engine for the C interface, through which its results are read. It carries no reference of its own.
    ZSDKMain* Handle() { return reinterpret_cast<ZSDKMain*>(static_cast<IObject*>(this)); }

    virtual vornstring GetVersion() const = 0;
    virtual void SetGetHostByNameCallBack(vornsdk_gethostbyname resolver) = 0;
    virtual void SetLogCallBack(ZSDKLogCallback callback) = 0;
    virtual void SetBackgroundConnectionStatus(bool enabled) = 0;

    virtual void Authenticate() = 0;
    virtual void AuthenticateEx(const char* credential, vornstring& parent, vornstring& ticket,
                                int32_t& lifetimeSeconds) = 0;
    virtual int32_t GetCommStatus() = 0;
    virtual int32_t GetLastCommStatus() = 0;
    virtual int32_t GetLastCommStatusWithDesc(vornstring& description) = 0;
    virtual vornstring GetExSettings() = 0;
    virtual int32_t GetServices() = 0;

    virtual vornstring ClassifyIP(const char* address) = 0;
    virtual vornstring ClassifyIPEx(const char* address, const char* ticket, const char* extraText) = 0;
    virtual void ReportIP(const char* report) = 0;
    virtual void GetIpRepCacheDelta(vornstring& entries, vornstring& syncPoint) = 0;

    // Reads the stored rule sets and the local rule files again, and asks the Center for none. It has no C function.
    virtual void ReloadRules() = 0;
};

}  // namespace VORNSDK

// Starts an engine and leaves the only reference to it in `engine`. Unlike the C interface it throws, and then leaves
// `engine` as it was.
extern "C" VORNSDK_API void CreateMain(const char* configuration, VORNSDK::CPtr<VORNSDK::CMain>& engine);

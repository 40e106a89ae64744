#include "api/guard.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

ZSDKMain* ZSDKMain_Create(const char* configuration) {
    return GuardHandle<ZSDKMain>([&] {
        CPtr<CMain> engine;
        CreateMain(configuration, engine);
        return engine;
    });
}

int32_t ZSDKMain_Close(ZSDKMain* engine) { return CloseHandle(engine); }

zsdkstring ZSDKMain_GetVersion(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).GetVersion(); });
}

void ZSDKMain_SetGetHostByNameCallBack(ZSDKMain* engine, vornsdk_gethostbyname resolver) {
    Unwrap(engine).SetGetHostByNameCallBack(resolver);
}

void ZSDKMain_SetLogCallBack(ZSDKMain* engine, ZSDKLogCallback callback) { Unwrap(engine).SetLogCallBack(callback); }

void ZSDKMain_SetBackgroundConnectionStatus(ZSDKMain* engine, int32_t enabled) {
    Unwrap(engine).SetBackgroundConnectionStatus(enabled != 0);
}

int32_t ZSDKMain_Authenticate(ZSDKMain* engine) {
    return GuardStatus([&] { Unwrap(engine).Authenticate(); });
}

int32_t ZSDKMain_AuthenticateEx(ZSDKMain* engine, const char* credential, zsdkstring* parent, zsdkstring* ticket,
                                int32_t* lifetimeSeconds) {
    return GuardStatus([&] {
        vornstring parentText;
        vornstring ticketText;
        Unwrap(engine).AuthenticateEx(credential, parentText, ticketText, *lifetimeSeconds);
        *parent = parentText.Detach();
        *ticket = ticketText.Detach();
    });
}

int32_t ZSDKMain_GetCommStatus(ZSDKMain* engine) {
    return GuardNumber([&] { return Unwrap(engine).GetCommStatus(); });
}

int32_t ZSDKMain_GetLastCommStatus(ZSDKMain* engine) {
    return GuardNumber([&] { return Unwrap(engine).GetLastCommStatus(); });
}

zsdkstring ZSDKMain_GetLastCommStatusWithDesc(ZSDKMain* engine, int32_t* status) {
    return GuardText([&] {
        vornstring description;
        *status = Unwrap(engine).GetLastCommStatusWithDesc(description);
        return description;
    });
}

zsdkstring ZSDKMain_GetExSettings(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).GetExSettings(); });
}

int32_t ZSDKMain_GetServices(ZSDKMain* engine) {
    return GuardNumber([&] { return Unwrap(engine).GetServices(); });
}

int32_t ZSDKMain_Log2Center(ZSDKMain*, const char*) { return 0; }

int32_t ZSDKMain_ReportMessage(ZSDKMain*, ZSDKMessage*) { return 0; }

zsdkstring ZSDKMain_ClassifyIP(ZSDKMain* engine, const char* address) {
    return GuardText([&] { return Unwrap(engine).ClassifyIP(address); });
}

zsdkstring ZSDKMain_ClassifyIPEx(ZSDKMain* engine, const char* address, const char* ticket, const char* extraText) {
    return GuardText([&] { return Unwrap(engine).ClassifyIPEx(address, ticket, extraText); });
}

int32_t ZSDKMain_ReportIP(ZSDKMain* engine, const char* report) {
    return GuardStatus([&] { Unwrap(engine).ReportIP(report); });
}

int32_t ZSDKMain_GetIpRepCacheDelta(ZSDKMain* engine, zsdkstring* entries, zsdkstring* syncPoint) {
    return GuardStatus([&] {
        vornstring entriesText;
        vornstring syncPointText = *syncPoint;
        Unwrap(engine).GetIpRepCacheDelta(entriesText, syncPointText);
        *entries = entriesText.Detach();
        *syncPoint = syncPointText.Detach();
    });
}

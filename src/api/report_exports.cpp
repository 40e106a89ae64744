#include "api/guard.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

void ZSDKMain_ReportFP(ZSDKMain* engine, ZSDKMessage* message, int32_t value) {
    GuardStatus([&] { Unwrap(engine).ReportFP(message, value); });
}

void ZSDKMain_ReportFN(ZSDKMain* engine, ZSDKMessage* message, int32_t value) {
    GuardStatus([&] { Unwrap(engine).ReportFN(message, value); });
}

void ZSDKMain_SendOutboundSample(ZSDKMain* engine, ZSDKMessage* message, ZSDKClass* result) {
    GuardStatus([&] { Unwrap(engine).SendSample(message, result); });
}

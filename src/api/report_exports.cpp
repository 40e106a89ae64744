#include "api/guard.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

namespace {

const MessageReports& Reports(ZSDKMain* engine) { return Unwrap(engine).AllServices().messages.Reports(); }

}  // namespace

void ZSDKMain_ReportFP(ZSDKMain* engine, ZSDKMessage* message, int32_t value) {
    GuardStatus([&] { Reports(engine).ReportFP(UnwrapOptional(message), value); });
}

void ZSDKMain_ReportFN(ZSDKMain* engine, ZSDKMessage* message, int32_t value) {
    GuardStatus([&] { Reports(engine).ReportFN(UnwrapOptional(message), value); });
}

void ZSDKMain_SendOutboundSample(ZSDKMain* engine, ZSDKMessage* message, ZSDKClass* result) {
    GuardStatus([&] { Reports(engine).SendSample(UnwrapOptional(message), UnwrapOptional(result)); });
}

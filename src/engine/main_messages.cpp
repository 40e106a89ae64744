#include "core/async_context.hpp"
#include "core/host_text.hpp"
#include "engine/handles.hpp"
#include "engine/main_impl.hpp"

namespace VORNSDK {
namespace {

ClassifyCall CallFor(ZSDKMessage* message, bool queryMode, const CallOptions& options) {
    return {.message = UnwrapOptional(message),
            .queryMode = queryMode,
            .texts = CallerTexts::FromHost(options.ticket, options.extraText),
            .context = UnwrapOptional(options.context)};
}

}  // namespace

CPtr<ZSDKMessage> CMainImpl::CreateMessage() { return MakeObject<CMessage>(); }

CPtr<ZSDKClass> CMainImpl::ClassifyMessage(ZSDKMessage* message, bool queryMode, const CallOptions& options,
                                           int32_t mode) {
    ClassifyCall call = CallFor(message, queryMode, options);
    call.mode = ClassifyMode{mode};
    return services_.messages.ClassifyMessage(call);
}

CPtr<ZSDKClass> CMainImpl::ClassifyMessageCore(ZSDKMessage* message, bool queryMode, const CallOptions& options,
                                               PassOptions pass) {
    return services_.messages.ClassifyMessageCore(
        CallFor(message, queryMode, options),
        {.proactive = pass.proactive, .centerAllowed = pass.proactive || pass.centerAllowed});
}

CPtr<ZSDKSignature> CMainImpl::ParseMessage(ZSDKMessage* message) {
    return services_.messages.ParseMessage(UnwrapOptional(message));
}

void CMainImpl::ReportFP(ZSDKMessage* message, int32_t value) {
    services_.messages.Reports().ReportFP(UnwrapOptional(message), value);
}

void CMainImpl::ReportFN(ZSDKMessage* message, int32_t value) {
    services_.messages.Reports().ReportFN(UnwrapOptional(message), value);
}

void CMainImpl::SendSample(ZSDKMessage* message, ZSDKClass* result) {
    services_.messages.Reports().SendSample(UnwrapOptional(message), UnwrapOptional(result));
}

void CMainImpl::AddToCache(ZSDKClass* result) { services_.messages.AddToCache(UnwrapOptional(result)); }

void CMainImpl::SaveCache(const char* path) { services_.messages.SaveCache(HostText(path)); }

void CMainImpl::LoadCache(const char* path) { services_.messages.LoadCache(HostText(path)); }

void CMainImpl::ClearCache() { services_.messages.ClearCache(); }

}  // namespace VORNSDK

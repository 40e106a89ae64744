/*
 * Sets up what the services share and picks the session for a classification: one with a ticket if
 * possible, otherwise a refusal or a full GetSession, depending on the setting.
 */
#include "engine/engine_context.hpp"

#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

EngineContext::EngineContext(std::string_view configuration) : settings_(CSettings::Create(configuration)) {
    // A limit of 0 creates no semaphore, and CpuLimiter then gives null.
    if (const uint32_t limit = settings_->Config().classification.cpuConcurrency) cpuLimiter_.emplace(limit);
    SetResolver(kwb::HostResolver());
}

CPtr<CSession> EngineContext::GetClassificationSession() {
    SafeSession safe = broker_.GetSafeSession();
    if (safe.hasTicket) return std::move(safe.session);
    if (!CSettings::BlocksFirstAuthentication())
        throw CCommError(kErrorStillUnableToConnect, "still unable to connect");
    return broker_.GetSession();
}

void EngineContext::SetResolver(kwb::HostResolverFunction resolver) {
    // A null resolver also turns MayWorkInBackground off.
    hasResolver_ = resolver != nullptr;
    broker_.SetResolveHostCallback(resolver);
}

}  // namespace VORNSDK

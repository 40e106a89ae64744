#include "api/guard.hpp"
#include "core/host_text.hpp"
#include "core/stream.hpp"
#include "message/model/message.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

ZSDKMessage* ZSDKMain_CreateMessage(ZSDKMain* engine) {
    return GuardHandle<ZSDKMessage>([&] { return Unwrap(engine).CreateMessage(); });
}

int32_t ZSDKMessage_SetStream(ZSDKMessage* message, ZSDKStream* stream) {
    return GuardStatus([&] { Unwrap(message).stream = UnwrapOptional(stream); });
}

ZSDKEnvelope* ZSDKMessage_GetEnvelope(ZSDKMessage* message) { return HandOver<ZSDKEnvelope>(Unwrap(message).envelope); }

void ZSDKMessage_SetSenderID(ZSDKMessage* message, const char* senderId) {
    GuardStatus([&] { Unwrap(message).senderId = HostText(senderId); });
}

int32_t ZSDKMessage_Close(ZSDKMessage* message) { return CloseHandle(message); }

int32_t ZSDKEnvelope_SetMailfrom(ZSDKEnvelope* envelope, const char* address) {
    return GuardStatus([&] { Unwrap(envelope).mailFrom = HostText(address); });
}

int32_t ZSDKEnvelope_SetSenderIP(ZSDKEnvelope* envelope, const char* address) {
    return GuardStatus([&] { Unwrap(envelope).senderIp = HostText(address); });
}

zsdkstring ZSDKEnvelope_GetMailfrom(ZSDKEnvelope* envelope) {
    return GuardText([&] { return Unwrap(envelope).mailFrom; });
}

zsdkstring ZSDKEnvelope_GetSenderIP(ZSDKEnvelope* envelope) {
    return GuardText([&] { return Unwrap(envelope).senderIp; });
}

ZSDKRecipients* ZSDKEnvelope_GetRecipients(ZSDKEnvelope* envelope) {
    return HandOver<ZSDKRecipients>(Unwrap(envelope).recipients);
}

int32_t ZSDKEnvelope_Close(ZSDKEnvelope* envelope) { return CloseHandle(envelope); }

int32_t ZSDKRecipients_Add(ZSDKRecipients* recipients, const char*) {
    return GuardStatus([&] { Unwrap(recipients).Add(); });
}

int32_t ZSDKRecipients_GetCount(ZSDKRecipients* recipients) {
    return static_cast<int32_t>(Unwrap(recipients).GetCount());
}

int32_t ZSDKRecipients_Close(ZSDKRecipients* recipients) { return CloseHandle(recipients); }

#include "center/session.hpp"

#include "center/back_off.hpp"
#include "center/queued_exchange.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/format.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/reply_stream.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {
namespace {

FailureLimits LimitsOf(const ConnectionConfig& connection) {
    return {.connectFailures = connection.timeouts.connectTries,
            .timeouts = connection.requestRetries,
            .parseErrors = connection.protocolRetries};
}

}  // namespace

CallerTexts CallerTexts::FromHost(const char* ticket, const char* extraText) {
    CallerTexts texts{.extraText = kwb::OrEmpty(extraText)};
    if (ticket) texts.ticket = ticket;
    return texts;
}

CSession::CSession(ISessionOwner& owner, kwb::http::CurlTarget center, CPtr<CSettings> settings)
    : details_{.settings = settings},
      owner_(owner),
      health_(owner, LimitsOf(settings->Config().connection)),
      transport_(owner, health_, std::move(center), settings) {}

void CSession::Exchange(const CProtocolRequestOP& request, CProtocolResponseOP* reply, const CallerTexts& texts) {
    RefuseDuringBackOff();
    Run({{request, reply}}, {.texts = texts});
}

Delivery CSession::Submit(const CProtocolRequestOP& request, kwb::CRefCount<IExchangeCompletion> completion,
                          const CallerTexts& texts) try {
    if (!transport_.CanQueue()) {
        Exchange(request, completion->Reply(), texts);
        return Delivery::Answered;
    }
    RefuseDuringBackOff();
    const uint32_t id = NextRequestId();
    const Operation operations[] = {{request}};
    transport_.PushAsyncRequest(BuildRequest(id, operations, texts).Unread(),
                                kwb::MakeRef<QueuedExchange>(*this, id, std::move(completion)));
    return Delivery::Queued;
} catch (const reqio_exception& error) {
    FailUnreadable(error);
}

void CSession::Run(std::initializer_list<Operation> operations, const ExchangeOptions& options) try {
    const uint32_t id = NextRequestId();
    // Shared, so that a reader may keep what it reads where it lies.
    const auto reply = std::make_shared<const CenterReply>(
        transport_.SendRequest(BuildRequest(id, operations, options.texts).Unread()));
    CReplyStream response(reply->Bytes(), reply);
    if (options.checks == Checks::None) return;

    health_.CheckResponseStatus(CProtocolResponse::Read(response, id));
    for (const Operation& operation : operations) {
        if (!operation.reply) return;
        operation.reply->Read(response);
        if (options.checks == Checks::AllStatuses) CheckOperationStatus(*operation.reply);
    }
} catch (const reqio_exception& error) {
    FailUnreadable(error, options.errorPrefix);
}

CProtocolStream CSession::BuildRequest(uint32_t id, std::span<const Operation> operations,
                                       const CallerTexts& texts) const {
    const CProtocolRequest request{.id = id,
                                   .ticket = texts.ticket.value_or(details_.ticket),
                                   .extraText = texts.extraText,
                                   .operations = operations};
    CProtocolStream stream;
    request.Write(stream);
    return stream;
}

void CSession::RefuseDuringBackOff() const {
    if (details_.settings->Ext().service.backoffEnabled && CBackOff::Instance().IsActive()) {
        throw CCommError(kErrorConnectionFailed, "Back Off Enabled");
    }
}

void CSession::FailUnreadable(const reqio_exception& error, const char* errorPrefix) {
    health_.OnParsingError();
    throw CGeneralError(kErrorGeneral,
                        kwb::FormatString("%sreqio exception: %d-%s", errorPrefix, error.Code(), error.what()));
}

}  // namespace VORNSDK

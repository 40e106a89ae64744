#include "center/queued_exchange.hpp"

#include "kwb/base/exceptions.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/reply_stream.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {

using Kind = ExchangeFailure::Kind;

CSession::QueuedExchange::QueuedExchange(CSession& session, uint32_t requestId,
                                         kwb::CRefCount<IExchangeCompletion> completion)
    : CCURLWrapperRequest(session.transport_.SpillNaming(), session.GetCenter()),
      session_(&session),
      requestId_(requestId),
      completion_(std::move(completion)) {}

void CSession::QueuedExchange::Execute() try {
    ReadResponse();
    completion_->OnReply(*session_);
} catch (const reqio_exception& error) {
    session_->health_.OnParsingError();
    completion_->OnFailure({Kind::Unreadable, error.Code(), error.Text()});
} catch (const CException& error) {
    completion_->OnFailure({Kind::Refused, error.Code(), error.Text()});
} catch (const kwb::KWBAppExcep& spillFailure) {
    completion_->OnFailure({Kind::Refused, kErrorGeneral, spillFailure.what()});
} catch (const kwb::CCancelThreadExcep&) {
    // Whoever waits for the outcome must hear of it, even while the engine shuts down.
    OnError(kwb::http::kCurlDestroyed);
    throw;
} catch (...) {
    kwb::RethrowIfCancellation();
    completion_->OnFailure({Kind::Unknown});
}

void CSession::QueuedExchange::OnError(int32_t code) { completion_->OnFailure({Kind::Transport, code, "network"}); }

void CSession::QueuedExchange::ReadResponse() {
    CReplyStream response(ResponseBody().GetData());
    const CProtocolResponse header = CProtocolResponse::Read(response, requestId_);
    CProtocolResponseOP* const reply = completion_->Reply();
    if (!reply) return;
    session_->health_.CheckResponseStatus(header);
    reply->Read(response);
    CheckOperationStatus(*reply);
}

}  // namespace VORNSDK

#pragma once

#include "center/session.hpp"

namespace VORNSDK {

// An exchange on its way through the asynchronous transport. It goes to the centre of the session that made it.
class CSession::QueuedExchange final : public kwb::http::CCURLWrapperRequest {
public:
    QueuedExchange(CSession& session, uint32_t requestId, kwb::CRefCount<IExchangeCompletion> completion);

    // The HTTP status is not looked at: an error page fails as an unreadable response.
    void Execute() override;
    void OnError(int32_t code) override;

private:
    void ReadResponse();

    const CPtr<CSession> session_;
    const uint32_t requestId_;
    const kwb::CRefCount<IExchangeCompletion> completion_;
};

}  // namespace VORNSDK

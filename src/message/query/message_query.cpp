#include "message/query/message_query.hpp"

#include <utility>

#include "center/session.hpp"
#include "core/async_context.hpp"
#include "core/stats_collector.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "message/query/category_pick.hpp"
#include "message/query/classify_reply.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

class CCURLWrapperClassifyMessageRequest final : public IExchangeCompletion {
public:
    CCURLWrapperClassifyMessageRequest(const MessageQuery& query, CPtr<CAsyncContext> context,
                                       MessageQuery::OnAnswer onAnswer)
        : stats_(query.stats),
          signature_(&query.signature),
          reply_(query.signature),
          context_(std::move(context)),
          onAnswer_(std::move(onAnswer)) {}

    KeyResults Results(const CSession& session) const {
        return PickResults(reply_.Answer(), *signature_, *session.GetSettings());
    }

    CProtocolResponseOP* Reply() override { return &reply_; }
    void OnReply(CSession& session) override { onAnswer_(Results(session)); }

    void OnFailure(const ExchangeFailure& failure) override {
        using enum ExchangeFailure::Kind;
        if (failure.kind == Refused)
            kwb::KwbTrace("CCURLWrapperClassifyMessageRequest::Execute %s", failure.text.c_str());
        if (failure.kind == Unknown) kwb::KwbTrace("CCURLWrapperClassifyMessageRequest::Execute Unknown Error");
        if (failure.kind != Transport) ++stats_.vornTotalClassifyMessageErrors;
        context_->NotifyError(failure.code, failure.text.c_str());
    }

private:
    CStatsCollector& stats_;
    const CPtr<CMessageSignature> signature_;
    CProtocolResponseClassifyMessage reply_;
    const CPtr<CAsyncContext> context_;
    const MessageQuery::OnAnswer onAnswer_;
};

template <class Exchange>
auto Counted(CStatsCollector& stats, Exchange exchange) {
    ++stats.vornTotalClassifyMessageCenterRequests;
    const kwb::CTickCountScope time(stats.vornCenterRequestTime);
    try {
        return exchange();
    } catch (const CCommError&) {
        ++stats.vornCenterCommErrors;
        throw;
    } catch (const CException&) {
        ++stats.vornTotalClassifyMessageErrors;
        throw;
    }
}

}  // namespace

KeyResults MessageQuery::Ask() const {
    CProtocolResponseClassifyMessage reply(signature);
    Counted(stats, [&] { session.Exchange(CProtocolRequestOPClassifyMessage(signature, kind), &reply, texts); });
    return PickResults(reply.Answer(), signature, *session.GetSettings());
}

std::optional<KeyResults> MessageQuery::Submit(CPtr<CAsyncContext> context, OnAnswer onAnswer) const {
    const CProtocolRequestOPClassifyMessage request(signature, kind);
    const auto completion =
        kwb::MakeRef<CCURLWrapperClassifyMessageRequest>(*this, std::move(context), std::move(onAnswer));
    const Delivery delivery = Counted(stats, [&] { return session.Submit(request, completion, texts); });
    if (delivery == Delivery::Queued) return std::nullopt;
    return completion->Results(session);
}

}  // namespace VORNSDK

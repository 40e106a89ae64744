// The half of FamilySource that talks to the Center.

#include <algorithm>
#include <limits>

#include "kwb/base/digest.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "url/engine/classify_reply.hpp"
#include "url/engine/family_source.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

class CProtocolRequestOPClassifyUrl final : public CProtocolRequestOP {
public:
    // `key` is kept as a view, so the caller's text must outlive this object. ClassifyInCenter
    // keeps it on its stack for the one Submit. Either of the two domainOnly settings is enough to
    // switch that flag on.
    CProtocolRequestOPClassifyUrl(const CSettings& settings, const UrlRequest& request, std::string_view key,
                                  uint32_t refreshValue)
        : key_(key),
          rawUrl_(settings.Ext().webSec.sendRawUrl ? request.url : ""),
          refreshValue_(refreshValue),
          domainOnly_(settings.Ext().webSec.domainOnly || settings.Config().webSec.domainOnly) {}

    OpCode GetOpCode() const override { return OpCode::ClassifyUrl; }

    // The order and width of the fields are the wire format. The raw URL is written even when
    // sendRawUrl is off, as an empty string, so the fields after it keep their place.
    void Write(QVStream& stream) const override {
        WriteString16(stream, kwb::MD5Base64OfText(key_));
        WriteString16(stream, key_);
        WriteString32(stream, rawUrl_);
        WriteNetUInt32(stream, refreshValue_);
        WriteNetByte(stream, domainOnly_);
    }

private:
    const std::string_view key_;
    const std::string_view rawUrl_;
    const uint32_t refreshValue_;
    const bool domainOnly_;
};

// Clamps instead of wrapping: with a 32-bit int, 4000000000 becomes 2147483647 and not a negative
// count.
int ToThreadCount(uint32_t count) {
    return static_cast<int>(std::min<uint32_t>(count, std::numeric_limits<int>::max()));
}

}  // namespace

// A question that waits for a thread of the pool.
class FamilySource::CAsynchWebSecRequest final : public kwb::CRequest {
public:
    // The key is copied into a string because the lookup that asked has returned, and its view may
    // be gone, by the time a thread takes this up.
    CAsynchWebSecRequest(FamilySource& source, const UrlRequest& request, std::string_view key, uint32_t refreshValue)
        : source_(source),
          request_(request),
          key_(key),
          refreshValue_(refreshValue),
          counted_(source.stats_.webSecCenterRequestsQueueSize) {}

    void Execute() override try {
        // A request of its own to alter: the look-ahead after the answer counts its rewrites in
        // it.
        UrlRequest request = request_.Borrow();
        source_.ClassifyInCenter(request, key_, refreshValue_);
    } catch (...) {
        // A cancellation has to go on up to the pool. Other exceptions end here with a trace, as
        // no caller waits for the result.
        kwb::RethrowIfCancellation();
        kwb::KwbTrace("CAsynchWebSecRequest::Run() - Got exception from ClassifyInCenter()");
    }

private:
    FamilySource& source_;
    const KeptUrlRequest request_;
    const std::string key_;
    const uint32_t refreshValue_;
    const kwb::CGaugeScope<StatGauge> counted_;
};

// A question that has been sent. The host has had its answer by then, so a failure only leaves the entry pending.
class FamilySource::CCURLWrapperClassifyUrlRequest final : public IExchangeCompletion {
public:
    CCURLWrapperClassifyUrlRequest(FamilySource& source, const UrlRequest& request)
        : source_(source), request_(request), reply_(source.cache_.FamilyBudget()) {}

    CProtocolResponseOP* Reply() override { return &reply_; }
    // Moves the record out, so it can be taken once.
    CenterRecord TakeRecord() { return reply_.Take(); }

    // Does for a queued question what the end of ClassifyInCenter does for one answered at once.
    // The returned family is dropped, since what counts is that TakeAnswer puts it into the cache.
    void OnReply(CSession& session) override {
        UrlRequest request = request_.Borrow();
        source_.TakeAnswer(*session.GetSettings(), request, TakeRecord());
    }

    void OnFailure(const ExchangeFailure& failure) override {
        if (failure.kind == ExchangeFailure::Kind::Refused || failure.kind == ExchangeFailure::Kind::Unknown) {
            kwb::KwbTrace("CCURLWrapperClassifyUrlRequest::Execute unhandled exception");
        }
    }

private:
    FamilySource& source_;
    const KeptUrlRequest request_;
    ClassifyUrlReply reply_;
};

void FamilySource::Start() {
    // In the other modes lookups put no questions to the pool, so its threads are not started.
    if (mode_ != ZeroLatencyMode::AskInBackground) return;
    pool_.SetMinThreads(ToThreadCount(config_.initialThreads));
    pool_.SetMaxThreads(ToThreadCount(config_.maxThreads));
    pool_.Start();
}

// A question that is dropped is put again by the first lookup after the entry's pending time has run out.
void FamilySource::AddRequest(const UrlRequest& request, std::string_view key, uint32_t refreshValue) {
    // With queueSize 100, a question that finds 100 waiting is dropped and counted as an error.
    // With 0 each one is dropped.
    if (pool_.GetQueueSize() < config_.queueSize) {
        pool_.AddRequest(kwb::MakeRef<CAsynchWebSecRequest>(*this, request, key, refreshValue));
        return;
    }
    ++stats_.webSecTotalClassifyUrlErrors;
    if (kwb::IsTracing()) {
        kwb::KwbTrace("CWebSecEngine::AddRequest() - Queue is full. discard url: %s",
                      kwb::MaskUrlPasswords(request.url).c_str());
    }
}

ParentRef FamilySource::ClassifyInCenter(UrlRequest& request, std::string_view key, uint32_t refreshValue) {
    // Both stand outside the try block because TakeAnswer comes after it. TakeAnswer may ask the
    // Center again through this method, and a failure there has been counted and traced by the
    // inner call already.
    CPtr<CSession> session;
    CenterRecord record;
    try {
        session = broker_.GetSession();
        const kwb::CTickCountScope timed(stats_.webSecCenterRequestTime);
        const CProtocolRequestOPClassifyUrl question(*session->GetSettings(), request, key, refreshValue);
        // Reference-counted, because a queued exchange still needs it after this call has
        // returned.
        const auto completion = kwb::MakeRef<CCURLWrapperClassifyUrlRequest>(*this, request);
        const Delivery delivery = session->Submit(question, completion, request.texts);
        // Reached when Submit returns, so a question whose Submit throws is counted below as an
        // error and not here as a request.
        ++stats_.webSecTotalClassifyUrlCenterRequests;
        // Null is no failure here: the answer comes later through OnReply.
        if (delivery == Delivery::Queued) return nullptr;
        record = completion->TakeRecord();
    } catch (const CException& error) {
        ++(dynamic_cast<const CCommError*>(&error) ? stats_.webSecCenterCommErrors
                                                   : stats_.webSecTotalClassifyUrlErrors);
        kwb::KwbTrace("CWebSecEngine::ClassifyInCenter() - %s, URL: %.*s (%d), rethrow\n", error.Text(), KWB_SV(key),
                      0);
        throw;
    }
    return TakeAnswer(*session->GetSettings(), request, record);
}

}  // namespace VORNSDK

/*
 * Takes a message through local analysis, the query to the Center and the steps after a result.
 * ClassifyMessage enters through Classify, RunPasses picks one or two passes by mode, and each
 * pass starts a new signature that LocalPass may settle before ClassifyInCenter is tried. Without
 * a context the result is returned; with one it is delivered through PostClassify, either directly
 * or from the callback of a queued query. Shared state is reached through setup_, so what belongs
 * to one message lives in the call, the signature and the result.
 */
#include "message/classify/message_classifier.hpp"

#include "center/session_broker.hpp"
#include "core/async_context.hpp"
#include "core/stats_collector.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/activity_watch.hpp"
#include "kwb/threads/concurrent_locker.hpp"
#include "message/classify/local_pass.hpp"
#include "message/classify/result_counters.hpp"
#include "message/classify/virus_scan.hpp"
#include "message/outbound/sender_tracker.hpp"
#include "message/parse/image_pass.hpp"
#include "message/parse/message_analysis.hpp"
#include "message/query/message_query.hpp"
#include "message/signature/rule_instances.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

CMessage& Required(CMessage* message) {
    if (!message) throw CLogicError(kErrorInvalidArgument, "Invalid Message Argument");
    return *message;
}

bool IsWorthAsking(const CSettings& settings, const CMessageSignature& signature) {
    // Attachments alone are reason enough to ask, even with anti-spam off.
    return (settings.IsAntiSpamEnabled() && (settings.IsRPDEnabled() || settings.IsIPRepRBLEnabled())) ||
           signature.HasAttachmentQuery();
}

// The answer leaves the class open, and finds nothing wrong with the attachments.
bool IsInDoubt(const KeyResults& results) {
    const SpamClass spamClass = ClassOf(results.spam);
    const VodLevel level = LevelOf(results.vod);
    return (spamClass == SpamClass::Unknown || spamClass == SpamClass::Suspected) &&
           (level == VodLevel::Unknown || level == VodLevel::NonVirus);
}

}  // namespace

CPtr<CClass> MessageClassifier::ClassifyMessage(const ClassifyCall& call) const {
    ++setup_.stats.vornTotalClassifyMessageRequests;
    // Covers the call only; a query that was queued for a context is no longer counted once this
    // returns.
    const kwb::CGaugeScope inProgress(setup_.stats.vornTotalClassifyMessageCurrRequests);
    kwb::http::ActivityWatch::Mark();
    if (!call.context) return Classify(call);
    ClassifyAsync(call);
    return {};
}

CPtr<CClass> MessageClassifier::ClassifyMessageCore(const ClassifyCall& call, Pass pass) const {
    const CPtr<CSession> session = setup_.getSession();
    CMessage& message = Required(call.message);
    CPtr<CClass> result = ClassifyMessageCore(call, *session, pass);
    // Null stands for a message left unsettled as well as for a queued query. Unlike in
    // ClassifyMessage, exceptions reach the caller even when there is a context.
    if (!result || !call.context) return result;
    PostClassify(*session, message, *result, call.context);
    return nullptr;
}

CPtr<CMessageSignature> MessageClassifier::ParseMessage(CMessage* message) const {
    CRecipients& recipients = *Required(message).envelope->recipients;
    CPtr<CMessageSignature> signature = NewSignature(*setup_.broker.GetSession(), /*proactive=*/true);
    if (recipients.GetCount() == 0) recipients.Add();

    MessageAnalysis analysis(*message, *signature);
    analysis.ProcessHeaders();
    analysis.ProcessBody();
    // Done at once, whereas classification puts deferred images off until the first answer leaves
    // the message in doubt.
    if (HasDeferredImages(*signature)) ProcessImages(*message->stream, *signature);
    return signature;
}

void MessageClassifier::ClassifyAsync(const ClassifyCall& call) const try {
    // The return value can be dropped: a finished result has already gone to the context through
    // PostClassify, and null means that the callback in Query will deliver it.
    Classify(call);
} catch (const CException& error) {
    kwb::KwbTrace("ClassifyMessage Async %s", error.Text());
    call.context->NotifyError(error.Code(), error.Text());
} catch (...) {
    // Comes before the notification, so an exception that it rethrows is not also reported to the
    // context.
    kwb::RethrowIfCancellation();
    kwb::KwbTrace("ClassifyMessage Async unknown exception");
    call.context->NotifyError(0, "");
}

CPtr<CClass> MessageClassifier::Classify(const ClassifyCall& call) const {
    const CPtr<CSession> session = setup_.getSession();
    CMessage& message = Required(call.message);
    CPtr<CClass> result = RunPasses(call, *session);
    if (result) PostClassify(*session, message, *result, call.context);
    return result;
}

// The mask is applied to the class's number, not to a bit for each class. Its default, 16, never matches.
CPtr<CClass> MessageClassifier::RunPasses(const ClassifyCall& call, const CSession& session) const {
    const bool localFirst = call.mode == ClassifyMode::LocalFirst;
    // A context rules out the other modes, as their later passes depend on a result being returned
    // by the first.
    if (call.context || (!localFirst && call.mode != ClassifyMode::LocalThenCenter)) {
        return ClassifyMessageCore(call, session, kFullPass);
    }
    CPtr<CClass> local = ClassifyMessageCore(call, session, kLocalPass);
    // Nothing was settled without the Center's rule sets, so the message is analysed afresh with
    // them, in either mode.
    if (!local) return ClassifyMessageCore(call, session, kFullPass);

    const uint32_t mask = session.GetSettings()->Config().classification.proactivePatternsQueryModeClassMask;
    // The number is 0 for Suspected itself. By the order of the class counters Suspected is 2, so
    // Bulk, 3, gives 1 and Confirmed, 4, gives 6.
    const uint32_t offSuspected =
        static_cast<uint32_t>(local->GetClass()) ^ static_cast<uint32_t>(SpamClass::Suspected);
    // Only Suspected can be taken further here, and only if the lowest bit of the mask is set;
    // otherwise the local result stands.
    if (localFirst) return offSuspected == 0 && (mask & 1) ? ClassifyMessageCore(call, session, kFullPass) : local;
    // The local result only chooses the next pass. A mask of 1 gives kCenterPass for Bulk, as 1 &
    // 1 is not 0, and kFullPass for Confirmed, as 1 & 6 is 0.
    return ClassifyMessageCore(call, session, mask & offSuspected ? kCenterPass : kFullPass);
}

CPtr<CClass> MessageClassifier::ClassifyMessageCore(const ClassifyCall& call, const CSession& session,
                                                    Pass pass) const {
    const CPtr<CMessageSignature> signature = NewSignature(session, pass.proactive);
    {
        // Held for the local analysis only. The block ends before the Center is asked, so waiting
        // for an answer does not keep other messages from the processor.
        const kwb::CConcurrentLocker processor(setup_.cpuLimiter);
        if (auto settled = LocalPass(setup_.caches, session, *signature).ClassifyLocal(*call.message)) return settled;
    }
    return pass.centerAllowed ? ClassifyInCenter(call, *signature) : nullptr;
}

CPtr<CClass> MessageClassifier::ClassifyInCenter(const ClassifyCall& call, CMessageSignature& signature) const {
    const CPtr<CSession> session = setup_.broker.GetSession();
    // With nothing to ask about, the class rests on the rules alone, weighed against empty
    // results.
    if (!IsWorthAsking(*session->GetSettings(), signature)) return Conclude({}, signature, *session);

    std::optional<KeyResults> results;
    try {
        results = Query(call, *session, signature, QueryKind::FirstPass);
    } catch (const CCommError&) {
        // Suspect attachments still give a class when the query fails; otherwise the error goes on
        // to the caller. The fallback skips Conclude, so this result is not added to the caches.
        const auto decision = LocalPass(setup_.caches, *session, signature).FallBackOnOutbreaks();
        if (!decision) throw;
        return ComputeClass(*decision, signature, *session->GetSettings());
    }
    if (!results) return nullptr;
    // A second query is made only in a synchronous call, because ClassifyByImages needs its answer
    // at once.
    if (!call.context && HasDeferredImages(signature) && IsInDoubt(*results)) {
        return ClassifyByImages(call, *session, signature, *results);
    }
    return Conclude(*results, signature, *session);
}

// The caches may know the images, and then spare the second query.
CPtr<CClass> MessageClassifier::ClassifyByImages(const ClassifyCall& call, CSession& session,
                                                 CMessageSignature& signature, KeyResults results) const {
    ProcessImages(*call.message->stream, signature);
    // Replaces the spam answer of the first query but keeps its threat answer, so both go into the
    // class if the caches are conclusive.
    results.spam = LocalPass(setup_.caches, session, signature).ComputeSpamClass();
    if (IsConclusive(results.spam)) return ComputeClass({results}, signature, *session.GetSettings());
    // Query can be dereferenced only because the caller made sure that there is no context. The
    // new answers replace those of the first query altogether.
    return Conclude(*Query(call, session, signature, QueryKind::SecondPass), signature, session);
}

std::optional<KeyResults> MessageClassifier::Query(const ClassifyCall& call, CSession& session,
                                                   CMessageSignature& signature, QueryKind pass) const {
    const MessageQuery query{.session = session,
                             .stats = setup_.stats,
                             .signature = signature,
                             .kind = call.queryMode ? QueryKind::QueryMode : pass,
                             .texts = call.texts};
    if (!call.context) return query.Ask();

    // The host may close its handles as soon as the call returns. The engine stops the transport before it goes.
    return query.Submit(call.context,
                        [this, session = CPtr(&session), signature = CPtr(&signature), message = CPtr(call.message),
                         context = CPtr(call.context)](const auto& results) {
                            // Works from the captured pointers alone. The call structure and its
                            // texts are not captured and must not be used here.
                            PostClassify(*session, *message, *Conclude(results, *signature, *session), context.Get());
                        });
}

CPtr<CClass> MessageClassifier::Conclude(const KeyResults& results, const CMessageSignature& signature,
                                         const CSession& session) const {
    const CSettings& settings = *session.GetSettings();
    CPtr<CClass> result = ComputeClass({results}, signature, settings);
    // With manual caching on, the result is not added here. KeepForCaches has already decided
    // whether the answers are attached to it.
    if (!settings.Config().cache.manualCaching) setup_.caches.AddToCache(*result);
    return result;
}

void MessageClassifier::PostClassify(CSession& session, CMessage& message, CClass& result,
                                     CAsyncContext* context) const {
    const CSettings& settings = *session.GetSettings();
    // Sees the class before it may become ValidBulk below. That change in turn comes before the
    // scan, which may be skipped by class, and before the counters.
    setup_.senders.HandleVORNOS(message, result, settings);
    if (settings.Config().classification.validBulkEnabled && (result.GetFlags() & CClass::kValidBulkFlag)) {
        result.spamClass = SpamClass::ValidBulk;
    }
    MessageVirusScan(setup_.av, setup_.broker).HandleMessageScanning(session, message, result, context != nullptr);
    // Counted after the scan, which can still change the threat level.
    CountClassification(result, setup_.stats);
    // Stays last: the context gets the result only when nothing more will change it, and an
    // earlier exception in a direct call can still be reported by ClassifyAsync.
    if (context) context->FinishWithClass(CPtr(&result));
}

CPtr<CMessageSignature> MessageClassifier::NewSignature(const CSession& session, bool proactive) const {
    const CPtr<CSettings>& settings = session.GetSettings();
    // The rules are fetched anew for each signature, and the flag decides whether the Center's
    // rule sets take part. LocalPass reads its settings from the signature, while Conclude uses
    // those of the session it is given.
    return MakeObject<CMessageSignature>(settings,
                                         std::make_unique<RuleInstances>(setup_.getRules(), *settings, proactive));
}

}  // namespace VORNSDK

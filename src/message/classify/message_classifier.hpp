#pragma once

#include <cstdint>
#include <functional>

#include "center/exchange.hpp"
#include "message/cache/result_caches.hpp"
#include "message/model/class_result.hpp"
#include "message/model/message.hpp"
#include "message/query/classify_request.hpp"

namespace kwb {
class KWBSyncObject;
}

namespace VORNSDK {

class CAsyncContext;
class CAVEngine;
class CSessionBroker;
class SenderTracker;
struct RuleSnapshot;

// What a classifier needs of its engine, all of which outlives it.
struct ClassifierSetup {
    CSessionBroker& broker;
    CStatsCollector& stats;
    ResultCaches& caches;
    SenderTracker& senders;
    CAVEngine& av;
    kwb::KWBSyncObject* cpuLimiter;  // null: no limit
    // Gives a session that has the Center's settings, connected or not. Throws when there is none.
    std::function<CPtr<CSession>()> getSession;
    std::function<kwb::CRefCount<const RuleSnapshot>()> getRules;
};

// Any other number counts as Full.
enum class ClassifyMode : int32_t { Full = 1, LocalFirst = 2, LocalThenCenter = 3 };

struct ClassifyCall {
    CMessage* message = nullptr;
    bool queryMode = false;
    CallerTexts texts{};
    ClassifyMode mode = ClassifyMode::Full;
    CAsyncContext* context = nullptr;  // makes the call asynchronous, and its mode Full
};

// The road of a message: local analysis, the Center when that does not settle it, and the steps that follow a result.
// It keeps no state of its own, so any number of threads may use it.
class MessageClassifier {
public:
    struct Pass {
        bool proactive;  // the Center's rule sets take part
        bool centerAllowed;
    };

    explicit MessageClassifier(ClassifierSetup setup) : setup_(std::move(setup)) {}

    // With a context it neither returns a result nor throws: exactly one of the context's callbacks runs.
    CPtr<CClass> ClassifyMessage(const ClassifyCall& call) const;

    // One pass alone. The steps that follow a result are taken only for a context, which then gets the result.
    CPtr<CClass> ClassifyMessageCore(const ClassifyCall& call, Pass pass) const;

    // Only the analysis, with all rules. Gives an envelope without recipients one.
    CPtr<CMessageSignature> ParseMessage(CMessage* message) const;

private:
    static constexpr Pass kLocalPass{.proactive = false, .centerAllowed = false};
    static constexpr Pass kCenterPass{.proactive = false, .centerAllowed = true};
    static constexpr Pass kFullPass{.proactive = true, .centerAllowed = true};

    void ClassifyAsync(const ClassifyCall& call) const;
    CPtr<CClass> Classify(const ClassifyCall& call) const;
    CPtr<CClass> RunPasses(const ClassifyCall& call, const CSession& session) const;
    // These two give nothing when the message stays unsettled, or when its query was queued.
    CPtr<CClass> ClassifyMessageCore(const ClassifyCall& call, const CSession& session, Pass pass) const;
    CPtr<CClass> ClassifyInCenter(const ClassifyCall& call, CMessageSignature& signature) const;
    CPtr<CClass> ClassifyByImages(const ClassifyCall& call, CSession& session, CMessageSignature& signature,
                                  KeyResults results) const;
    std::optional<KeyResults> Query(const ClassifyCall& call, CSession& session, CMessageSignature& signature,
                                    QueryKind pass) const;
    CPtr<CClass> Conclude(const KeyResults& results, const CMessageSignature& signature, const CSession& session) const;
    void PostClassify(CSession& session, CMessage& message, CClass& result, CAsyncContext* context) const;
    CPtr<CMessageSignature> NewSignature(const CSession& session, bool proactive) const;

    const ClassifierSetup setup_;
};

}  // namespace VORNSDK

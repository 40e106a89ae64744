#pragma once

#include <functional>
#include <optional>

#include "center/exchange.hpp"
#include "message/model/key_results.hpp"
#include "message/query/classify_request.hpp"

namespace VORNSDK {

class CAsyncContext;
class CStatsCollector;

// One question to the Center about a message. It counts itself and its failures, and throws as the session does.
struct MessageQuery {
    using OnAnswer = std::function<void(const KeyResults&)>;

    CSession& session;
    CStatsCollector& stats;  // outlives the transport
    CMessageSignature& signature;
    QueryKind kind;
    CallerTexts texts;

    KeyResults Ask() const;

    // Returns nothing when the question was queued: a thread of the transport then either calls `onAnswer` or tells
    // `context` of the failure. A transport without threads is asked at once, and neither is called.
    std::optional<KeyResults> Submit(CPtr<CAsyncContext> context, OnAnswer onAnswer) const;
};

}  // namespace VORNSDK

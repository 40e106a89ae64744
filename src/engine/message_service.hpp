#pragma once

#include <string>
#include <string_view>

#include "engine/engine_context.hpp"
#include "engine/repeat_timer.hpp"
#include "engine/service_cycle.hpp"
#include "message/classify/message_classifier.hpp"
#include "message/outbound/sender_tracker.hpp"
#include "message/reports/message_reports.hpp"

namespace VORNSDK {

// The engine's operations on messages, and the caches of the Center's answers about them.
class MessageService {
public:
    using RuleSource = decltype(ClassifierSetup::getRules);

    MessageService(EngineContext& context, CAVEngine& av, RuleSource getRules);

    CPtr<CClass> ClassifyMessage(const ClassifyCall& call) const { return classifier_.ClassifyMessage(call); }
    CPtr<CClass> ClassifyMessageCore(const ClassifyCall& call, MessageClassifier::Pass pass) const {
        return classifier_.ClassifyMessageCore(call, pass);
    }
    CPtr<CMessageSignature> ParseMessage(CMessage* message) const { return classifier_.ParseMessage(message); }

    const MessageReports& Reports() const { return reports_; }
    bool CanTrackSenders() const { return senders_.CanTrack(); }

    void AddToCache(const CClass* result);
    void SaveCache(std::string_view path);
    void LoadCache(std::string_view path);
    void ClearCache() { caches_.SpamCache().Clear(); }

    // For the service-manager thread: drops the answers that the Center has since taken back. False when that was not
    // due yet.
    bool HandleAntiSpamSyncPoint(const ServiceCycle& cycle);

private:
    ResultCaches caches_;
    SenderTracker senders_;
    const MessageReports reports_;
    const MessageClassifier classifier_;
    RepeatTimer cleaning_{RepeatTimer::First::AtOnce};
    std::string syncPoint_;
};

}  // namespace VORNSDK

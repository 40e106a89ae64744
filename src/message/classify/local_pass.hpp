#pragma once

#include <optional>

#include "message/cache/result_caches.hpp"
#include "message/classify/class_computation.hpp"

namespace VORNSDK {

struct CMessage;
class CSession;

// Judges a message by what the engine itself knows: its rules and the answers in its caches.
class LocalPass {
public:
    LocalPass(ResultCaches& caches, const CSession& session, CMessageSignature& signature)
        : caches_(caches), session_(session), signature_(signature) {}

    // Reads as much of the message into the signature as it needs. Nothing when that does not settle the class.
    CPtr<CClass> ClassifyLocal(CMessage& message);

    // For when the Center turns out to be unreachable: a decision if the attachments are at all suspect.
    std::optional<Decision> FallBackOnOutbreaks();

    SpamResult ComputeSpamClass();

private:
    std::optional<Decision> DecideByHeader();
    std::optional<Decision> DecideByWholeMessage();
    std::optional<Decision> DecideByOutbreaks(VodLevel threshold);
    bool ScoreEndsAnalysis() const;
    bool IsCenterDown() const;
    StaleEntries Stale() const { return IsCenterDown() ? StaleEntries::Serve : StaleEntries::Drop; }

    ResultCaches& caches_;
    const CSession& session_;
    CMessageSignature& signature_;
};

// An answer that no other could make graver or overrule.
bool IsConclusive(const SpamResult& spam);

}  // namespace VORNSDK

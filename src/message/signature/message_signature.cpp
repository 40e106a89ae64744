/*
 * Connects a message's signature with its settings and rule engines, and files derived feature
 * values under their kind.
 */
#include "message/signature/message_signature.hpp"

#include <utility>

#include "message/signature/rule_instances.hpp"

namespace VORNSDK {

CMessageSignature::CMessageSignature(CPtr<CSettings> settings, std::unique_ptr<RuleInstances> rules)
    : settings_(std::move(settings)), rules_(std::move(rules)) {}

// Defined here because the header only declares RuleInstances, and unique_ptr needs the complete
// type to delete it.
CMessageSignature::~CMessageSignature() = default;

const std::optional<RuleHit>& CMessageSignature::Verdict() const { return rules_->Verdict(); }

void CMessageSignature::AddValue(FeatureKind kind, std::string_view text) {
    settings_->Categories().ForKind(kind).AddValue(text, Values(kind));
}

}  // namespace VORNSDK

#pragma once

#include "message/model/class_result.hpp"

namespace VORNSDK {

// The grounds on which a message is judged.
struct Decision {
    KeyResults results{};
    bool shortCircuit = false;  // local rules or lists ended the analysis early
};

// Weighs the decision's results against the signature's local rules and the thresholds of the settings.
CPtr<CClass> ComputeClass(const Decision& decision, const CMessageSignature& signature, const CSettings& settings);

}  // namespace VORNSDK

#pragma once

#include "message/model/key_results.hpp"

namespace VORNSDK {

struct ClassifyAnswer;
class CMessageSignature;
class CSettings;

// Chooses, among the Center's answers for all values of a message, the one that decides its class and the one that
// decides its outbreak level. There is always an anti-spam result, for it carries the Center's reference; there is an
// outbreak result only for a message with an attachment query.
KeyResults PickResults(const ClassifyAnswer& answer, const CMessageSignature& signature, const CSettings& settings);

}  // namespace VORNSDK

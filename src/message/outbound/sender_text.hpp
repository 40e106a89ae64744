#pragma once

#include <string>

namespace VORNSDK {

class CMessageSignature;
struct CMessage;

// Who an outbound message is counted for: the host's sender ID or else what `OSHeaderName` selects, either narrowed to
// the first group of `OSRegex` when it has one and matches. Empty when there is nobody.
std::string FindSender(const CMessage& message, const CMessageSignature& signature);

}  // namespace VORNSDK

#pragma once

#include "message/model/message.hpp"

namespace VORNSDK {

class CMessageSignature;

// True when the body pass has met images whose fingerprints wait for a second query.
bool HasDeferredImages(const CMessageSignature& signature);

// Reads the message once more, for the images that the body pass has only measured. Leaves the stream at its start, and
// throws what that throws.
void ProcessImages(IStream& stream, CMessageSignature& signature);

}  // namespace VORNSDK

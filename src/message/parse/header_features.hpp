#pragma once

namespace VORNSDK {

struct CEnvelope;
class CMessageSignature;

// Derives from the signature's header block and from the envelope the addresses, the subject and the sender's
// identities, with their values. Then adds the envelope to the block as header lines, for rules to look at.
void CollectHeaderFeatures(CEnvelope& envelope, CMessageSignature& signature);

}  // namespace VORNSDK

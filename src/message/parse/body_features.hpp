#pragma once

namespace VORNSDK {

class CMessageSignature;
struct TextCollectors;

// Turns what the parser has gathered from a whole message into the signature's values.
void CollectBodyFeatures(const TextCollectors& collectors, CMessageSignature& signature);

}  // namespace VORNSDK

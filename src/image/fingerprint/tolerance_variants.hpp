#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VORNSDK {

// Makes fingerprints fuzzy. A quantity near the edge of its quantisation step may fall on the other side in the next
// copy of the image, so each combination of the possible readings gets a fingerprint.
class ToleranceVariants {
public:
    // The next quantity, as the bytes to digest: quantised as it is, and at the two ends of its tolerance.
    void Add(std::string plain, std::string first, std::string second);

    // The plain combination comes first, and the last quantity varies fastest.
    std::vector<std::string> Digest(uint32_t maxFingerprints) const;

private:
    bool Advance(std::vector<size_t>& choices) const;

    std::vector<std::vector<std::string>> readings_;
};

}  // namespace VORNSDK

/*
 * Holds the possible readings of each quantity and digests their combinations, counting through
 * them like an odometer. Quantities are digested in the order they were added, so that order is
 * part of the fingerprint.
 */
#include "image/fingerprint/tolerance_variants.hpp"

#include <algorithm>
#include <utility>

#include "kwb/base/digest.hpp"

namespace VORNSDK {

namespace {

// A request counts its values in 16 bits, so more could never travel.
constexpr uint32_t kMostFingerprints = 0xFFFF;

}  // namespace

void ToleranceVariants::Add(std::string plain, std::string first, std::string second) {
    std::vector<std::string>& readings = readings_.emplace_back();
    readings.push_back(std::move(plain));
    // A reading equal to the plain one is dropped, or it would multiply the combinations with
    // repeats. Quantities with 1, 2 and 3 readings give 6 fingerprints.
    if (first != readings.front()) readings.push_back(std::move(first));
    if (second != readings.front()) readings.push_back(std::move(second));
}

std::vector<std::string> ToleranceVariants::Digest(uint32_t maxFingerprints) const {
    std::vector<std::string> fingerprints;
    // All zeros select the plain readings. With no quantities at all, one digest of no data
    // results, unless the maximum is 0.
    std::vector<size_t> choices(readings_.size());
    while (fingerprints.size() < std::min(maxFingerprints, kMostFingerprints)) {
        kwb::KWBMD5 digest;
        for (size_t i = 0; i < choices.size(); ++i) digest.Update(readings_[i][choices[i]]);
        fingerprints.push_back(digest.Final());
        if (!Advance(choices)) break;
    }
    return fingerprints;
}

// False after the last combination.
bool ToleranceVariants::Advance(std::vector<size_t>& choices) const {
    // The last quantity steps first; when its readings run out it returns to 0 and the one before
    // it steps. Two quantities of two readings run 00, 01, 10, 11.
    for (size_t i = choices.size(); i-- > 0;) {
        if (++choices[i] < readings_[i].size()) return true;
        choices[i] = 0;
    }
    return false;
}

}  // namespace VORNSDK

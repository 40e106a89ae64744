/*
 * Rounds measured values to coarse steps and digests them, so that small differences between
 * images give the same fingerprint. Each value goes into a ToleranceVariants as it is and at both
 * ends of its tolerance, and Digest then combines these readings.
 */
#include "image/fingerprint/profile_fingerprints.hpp"

#include <cmath>

#include "image/fingerprint/tolerance_variants.hpp"

namespace VORNSDK {

namespace {

// With no tolerance all three readings are equal and only one is kept.
constexpr MomentRecord kExactMoment = {.tolerance = 0, .step = 1};

// Towards zero. NaN and what does not fit give the lowest number.
int32_t Truncate(double value) { return std::abs(value) < 0x1p31 ? static_cast<int32_t>(value) : INT32_MIN; }

// The byte order is fixed because the bytes are digested: 300 gives 00 00 01 2C.
std::string BigEndianBytes(int32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

}  // namespace

std::vector<std::string> TextLineFingerprints(std::span<const uint8_t> lines, const TextLineParameters& parameters) {
    // Only the low byte of each parameter counts, and the zero check on denom comes after that
    // cut.
    const int delta = static_cast<uint8_t>(parameters.delta);
    const int denom = static_cast<uint8_t>(parameters.denom);
    if (denom == 0) return {};

    const auto quantise = [denom](int strength) { return std::string(1, static_cast<char>(strength / denom)); };
    ToleranceVariants variants;
    // With delta 8 and denom 20, a strength of 100 reads as 5, 4 and 5, which leaves two variants.
    for (const int line : lines) variants.Add(quantise(line), quantise(line - delta), quantise(line + delta));
    return variants.Digest(parameters.maxFingerprints);
}

std::vector<std::string> MomentFingerprints(std::span<const double> moments, const MomentParameters& parameters) {
    ToleranceVariants variants;
    auto next = parameters.records.begin();
    for (size_t order = 0; order < moments.size(); ++order) {
        // Records are matched in a single walk, so their orders must ascend without repeats. One
        // that is never matched holds back all after it.
        const MomentRecord& record = next != parameters.records.end() && next->order == order ? *next++ : kExactMoment;
        const auto quantise = [&record](double moment) { return BigEndianBytes(Truncate(moment / record.step)); };
        const double moment = moments[order];
        variants.Add(quantise(moment), quantise(moment - record.tolerance), quantise(moment + record.tolerance));
    }
    return variants.Digest(parameters.maxFingerprints);
}

}  // namespace VORNSDK

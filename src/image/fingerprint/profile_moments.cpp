/*
 * Describes the shape of a row profile by its central moments, treating each row's sum as a weight
 * at that row's index. FindCentre supplies the total and mean that RootOfMoment needs for each
 * order.
 */
#include <cmath>

#include "image/fingerprint/row_profile.hpp"

namespace VORNSDK {

namespace {

constexpr uint32_t kFirstOrder = 2;
constexpr uint32_t kLastOrder = 9;

struct Centre {
    double total = 0;
    double mean = 0;
};

// Both sums wrap at 32 bits, as they do in a large bright frame. Fingerprints depend on it.
Centre FindCentre(RowProfile profile) {
    uint32_t total = 0;
    uint32_t weighted = 0;
    for (uint32_t row = 0; row < profile.size(); ++row) {
        total += profile[row];
        weighted += row * profile[row];
    }
    return {static_cast<double>(total), static_cast<double>(weighted) / total};
}

// The root brings the moment back to the scale of rows. For the profile 1, 2, 1 the mean is 1, the
// second moment 0.5 and its root about 0.707.
double RootOfMoment(RowProfile profile, const Centre& centre, uint32_t order) {
    double sum = 0;
    for (uint32_t row = 0; row < profile.size(); ++row) sum += std::pow(row - centre.mean, order) * profile[row];
    const double moment = sum / centre.total;
    // Odd orders can be negative, and std::pow gives NaN for a negative base with a fractional
    // exponent, so the sign is put back afterwards.
    return std::copysign(std::pow(std::abs(moment), 1.0 / order), moment);
}

}  // namespace

std::vector<double> ProfileMoments(RowProfile profile, std::span<const MomentRecord> records) {
    const Centre centre = FindCentre(profile);
    // Zeros for orders 0 and 1 keep index and order equal. Records for 3 and 5 give six values, of
    // which only the last and the one at index 3 are computed.
    std::vector<double> moments(kFirstOrder);
    for (uint32_t order = kFirstOrder; order <= kLastOrder && !records.empty(); ++order) {
        const bool wanted = records.front().order <= order;
        moments.push_back(wanted ? 100 * RootOfMoment(profile, centre, order) : 0);
        if (wanted) records = records.subspan(1);
    }
    return moments;
}

}  // namespace VORNSDK

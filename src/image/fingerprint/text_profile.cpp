#include <algorithm>
#include <cmath>
#include <functional>

#include "image/fingerprint/row_profile.hpp"

namespace VORNSDK {

namespace {

constexpr size_t kMaxLags = 120;
// How far apart two peaks or two valleys are at least, and how far ahead each must be unrivalled.
constexpr size_t kReach = 5;
constexpr double kValleyWeight = 0.85;

// The products and the sums wrap at 32 bits.
std::vector<uint32_t> Autocorrelation(RowProfile profile) {
    std::vector<uint32_t> acf(std::min(profile.size(), kMaxLags));
    for (size_t lag = 0; lag < acf.size(); ++lag) {
        uint32_t sum = 0;
        for (size_t i = 0; i + lag < profile.size(); ++i) sum += profile[i] * profile[i + lag] / 255;
        acf[lag] = sum;
    }
    return acf;
}

struct Extrema {
    std::vector<size_t> peaks;
    std::vector<size_t> valleys;
};

// Appends lag - 1 to `found` if the curve turns there for good. `exceeds` orders values towards the extremum sought.
template <class Order>
bool TakeTurn(std::span<const uint32_t> acf, size_t lag, Order exceeds, std::vector<size_t>& found) {
    if (exceeds(acf[lag], acf[lag - 1])) return false;
    if (!found.empty() && lag - found.back() < kReach) return false;
    const auto ahead = acf.subspan(lag + 1, std::min(kReach, acf.size() - lag - 1));
    if (!std::ranges::all_of(ahead, [&](uint32_t value) { return exceeds(acf[lag], value); })) return false;
    found.push_back(lag - 1);
    return true;
}

// Peaks and valleys alternate.
Extrema FindExtrema(std::span<const uint32_t> acf) {
    Extrema extrema;
    if (acf.size() < 2) return extrema;
    bool falling = acf[1] < acf[0];
    (falling ? extrema.peaks : extrema.valleys).push_back(0);
    for (size_t lag = 2; lag < acf.size(); ++lag) {
        const bool turned = falling ? TakeTurn(acf, lag, std::less(), extrema.valleys)
                                    : TakeTurn(acf, lag, std::greater(), extrema.peaks);
        if (turned) falling = !falling;
    }
    return extrema;
}

double RelativeDifference(double a, double b) { return std::abs(a - b) * 2 / (a + b); }

// With exactly four peaks, any of three pairs of distances may agree.
bool IsEvenlySpaced(std::span<const size_t> peaks, double tolerance) {
    const auto agree = [&](size_t first, size_t span) {
        return RelativeDifference(peaks[first + span] - peaks[first], peaks[first + span + 1] - peaks[first + 1]) <=
               tolerance;
    };
    return agree(0, 1) || (peaks.size() == 4 && (agree(0, 2) || agree(1, 1)));
}

bool PeaksStandOut(std::span<const uint32_t> acf, const Extrema& extrema) {
    const double floor = kValleyWeight * acf[extrema.valleys[0]];
    const uint32_t third = acf[extrema.peaks[2]];
    if (extrema.peaks.size() != 4) return floor < third;
    const uint32_t fourth = acf[extrema.peaks[3]];
    return (floor < std::max(third, fourth) || fourth == 0) && third > 1;
}

}  // namespace

bool IsTextProfile(RowProfile profile, const TextTestParameters& parameters) {
    const std::vector<uint32_t> acf = Autocorrelation(profile);
    const Extrema extrema = FindExtrema(acf);
    return extrema.peaks.size() >= 3 && acf[0] > parameters.minEnergy &&
           IsEvenlySpaced(extrema.peaks, parameters.ratioThreshold) && PeaksStandOut(acf, extrema);
}

}  // namespace VORNSDK

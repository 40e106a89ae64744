/*
 * Turns the line strengths and moments of a row profile into lists of digests, no longer than
 * maxFingerprints.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "settings/ext/image_parameters.hpp"

namespace VORNSDK {

// Of what ProfilePeaks and ProfileMoments give.
std::vector<std::string> TextLineFingerprints(std::span<const uint8_t> lines, const TextLineParameters& parameters);
// The index of a value in `moments` is the order its record is matched by.
std::vector<std::string> MomentFingerprints(std::span<const double> moments, const MomentParameters& parameters);

}  // namespace VORNSDK

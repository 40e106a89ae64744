#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/category/subject_body_settings.hpp"

namespace VORNSDK {

// Picks the characters at the positions that the Center names out of a message's text, which comes in pieces.
class BodySampler {
public:
    // `settings` must outlive the sampler.
    explicit BodySampler(const CSubjectBodySettings& settings)
        : settings_(settings), pending_(settings.SamplePositions()), samples_(settings.Records().size()) {}

    void SampleBodyText(std::string_view text);
    void Stop() { pending_ = {}; }

    // One for each record of the settings.
    const std::vector<std::string>& Samples() const { return samples_; }

private:
    const CSubjectBodySettings& settings_;
    std::span<const SamplePosition> pending_;
    uint32_t position_ = 0;
    std::vector<std::string> samples_;
};

}  // namespace VORNSDK

#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/category/category_settings.hpp"

namespace VORNSDK {

// The recipe of one value: a piece of the subject joined with characters sampled from the body.
struct CSubjectBodyRecord {
    std::string name;
    int32_t start = 0;  // The piece of the subject, in wide characters.
    int32_t minLength = 0;
    int32_t count = 0;
    std::vector<int32_t> values;  // The body positions to sample.
    int32_t minTextLength = 0;    // Of the sample, in bytes.
};

struct SamplePosition {
    uint32_t position = 0;  // In counted characters from the start of the body text.
    uint32_t record = 0;

    auto operator<=>(const SamplePosition&) const = default;
};

class CSubjectBodySettings final : public CCategorySettings {
public:
    explicit CSubjectBodySettings(uint32_t hashMask);

    void Read(QVStream& stream) override;
    void Write(QVStream& stream) const override;

    // Whether body sampling counts this byte.
    bool IsCounted(char byte) const { return charTable_[static_cast<uint8_t>(byte)] != 0; }
    const std::vector<CSubjectBodyRecord>& Records() const { return records_; }
    // The positions of all records, ascending.
    const std::vector<SamplePosition>& SamplePositions() const { return samplePositions_; }

    // Adds the value of each record whose conditions are met. samples[k] is the body sample of record k; a missing
    // one counts as empty.
    void ComposeValues(std::u16string_view subject, std::span<const std::string> samples,
                       CFeatureTextSet& values) const;

private:
    std::array<char, 256> charTable_{};
    char separator_ = 0;
    std::vector<CSubjectBodyRecord> records_;
    std::vector<SamplePosition> samplePositions_;
};

}  // namespace VORNSDK

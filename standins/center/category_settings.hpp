#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/center/codec.hpp"

namespace standin {

// One way of deriving lookup values from a feature text.
struct Interpolation {
    enum Kind : uint8_t {
        Whole = 1,
        Middle = 2,  // start, count, minimal length, separators
        Right = 3,   // count, minimal length, separators
    };

    uint8_t kind = Whole;
    std::vector<std::string> parameters{};
};

// Joins a piece of the subject with characters sampled from the body.
struct SubjectBodyRecord {
    std::string name;
    uint32_t subjectStart = 0;
    uint32_t subjectMinLength = 0;
    uint32_t subjectCount = 0;
    std::vector<uint32_t> bodyPositions;
    uint32_t bodyMinLength = 0;
};

// How the engine turns message features into lookup values. The defaults yield values of every kind.
struct CategorySettings {
    using Interpolations = std::vector<Interpolation>;

    Interpolations subject{{Interpolation::Whole}};
    Interpolations senderIp{{Interpolation::Whole}};
    Interpolations domain{{Interpolation::Whole}};
    Interpolations from{{Interpolation::Whole}};
    Interpolations approximateSubject{{Interpolation::Middle, {"0", "20", "8", " .,!?-_"}},
                                      {Interpolation::Right, {"20", "8", " .,!?-_"}}};
    Interpolations url{{Interpolation::Whole}};
    uint16_t maxUrlValues = 20;

    std::string sampledCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    char subjectBodySeparator = '|';
    std::vector<SubjectBodyRecord> subjectBody{{"sb1", 0, 4, 12, {3, 7, 13, 19, 29, 37, 43, 53}, 6}};

    std::vector<std::string> texts;

    void Write(Writer& out) const;
};

}  // namespace standin

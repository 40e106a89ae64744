#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/category/feature_text.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

enum class InterpolationId : uint8_t { Basic = 1, MidString = 2, RightString = 3 };

// One way to derive lookup values from a feature text. Immutable, so any number of threads may apply it.
class CInterpolation : public IWriteableObject {
public:
    using Params = std::vector<std::string>;

    CInterpolation(InterpolationId id, Params params);

    // A text that does not meet the conditions adds nothing.
    virtual void Apply(std::u16string_view text, CFeatureTextSet& values) const = 0;
    // The identifier, then the parameters as the Center sent them.
    void Write(QVStream& stream) const final;

protected:
    // A missing parameter is empty, which as a number is 0.
    std::string_view TextParam(size_t index) const;
    int32_t NumberParam(size_t index) const;

private:
    InterpolationId id_;
    Params params_;
};

using CInterpolations = std::vector<std::unique_ptr<const CInterpolation>>;

}  // namespace VORNSDK

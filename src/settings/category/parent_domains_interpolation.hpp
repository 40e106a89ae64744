#pragma once

#include "settings/category/interpolation.hpp"

namespace VORNSDK {

// A host gives itself and its parents of two labels or more, up to 255 bytes long; an IP address its canonical form
// and itself; a text with a slash only itself. ":tag:host" gives "tag.host", and then what the host gives.
class CParentDomainsInterpolation final : public CInterpolation {
public:
    CParentDomainsInterpolation();

    void Apply(std::u16string_view text, CFeatureTextSet& values) const override;
};

}  // namespace VORNSDK

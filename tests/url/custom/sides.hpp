#pragma once

#include "url/custom/category_validator.hpp"

namespace test {

// Every number below 100 is a local category, and every one from 2000 to 2099 a system-wide one.
struct TwoSides final : VORNSDK::ICategoryValidator {
    bool IsValid(VORNSDK::CategoryId id, VORNSDK::ListSide side) const override {
        return id / 100 == (side == VORNSDK::ListSide::Local ? 0 : 20);
    }
};

}  // namespace test

#pragma once

#include "url/model/categories.hpp"

namespace VORNSDK {

// Who wrote a list. The two sides have separate category numbers, and neither may touch the other's.
enum class ListSide { SystemWide, Local };

class ICategoryValidator {
public:
    virtual ~ICategoryValidator() = default;

    virtual bool IsValid(CategoryId id, ListSide side) const = 0;
};

// The categories that the lines of one list may give and take away.
struct CategoryScope {
    const ICategoryValidator& validator;
    ListSide side;

    bool Allows(CategoryId id) const { return validator.IsValid(id, side); }
};

}  // namespace VORNSDK

#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace VORNSDK {

using CategoryId = uint16_t;
// In the order in which they were received, repeats included.
using Categories = std::vector<CategoryId>;

inline constexpr CategoryId kUnknownCategory = 0;

// What records and results have in common. The categories never change.
class CUrlCatBase {
public:
    const Categories& GetCategories() const { return categories_; }
    bool ContainsCategory(CategoryId id) const { return std::ranges::find(categories_, id) != categories_.end(); }
    // An empty set is not unknown.
    bool IsUnknown() const { return !categories_.empty() && categories_.front() == kUnknownCategory; }

protected:
    explicit CUrlCatBase(Categories categories) : categories_(std::move(categories)) {}
    ~CUrlCatBase() = default;

private:
    const Categories categories_;
};

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/atomic_ref.hpp"
#include "settings/config/websec_settings.hpp"
#include "url/custom/category_validator.hpp"
#include "url/model/url_cat_list.hpp"

namespace VORNSDK {

struct LoadedDefinitions {
    CPtr<CUrlCatList> list{};  // The valid ones.
    std::string error{};       // Names the last that has no id or no name.
};

LoadedDefinitions LoadUrlCatListFromBuffer(std::string_view iniText);

// The categories that each side has defined. A list may use only those, and only on its side of the range of numbers
// that is reserved for local categories. Thread-safe.
class CategoryDefinitions final : public ICategoryValidator {
public:
    explicit CategoryDefinitions(const LocalCustomCategoriesConfig& config)
        : firstLocal_(config.firstCategory), lastLocal_(config.lastCategory) {}

    // Empty until one has been set.
    CPtr<CUrlCatList> Get(ListSide side) const { return (side == ListSide::Local ? local_ : systemWide_).Get(); }
    void Set(ListSide side, CPtr<CUrlCatList> list) {
        (side == ListSide::Local ? local_ : systemWide_).Set(std::move(list));
    }

    bool IsValid(CategoryId id, ListSide side) const override;

private:
    const uint32_t firstLocal_;
    const uint32_t lastLocal_;
    kwb::CAtomicRef<CUrlCatList> systemWide_;
    kwb::CAtomicRef<CUrlCatList> local_;
};

}  // namespace VORNSDK

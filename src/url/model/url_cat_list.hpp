#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/object.hpp"

namespace VORNSDK {

struct CategoryDefinition {
    int32_t id = 0;
    std::string name;
    std::string description;
};

// One for each section of an INI text, in the order of their names as texts: "10" comes before "2". A name that is no
// number gives the id 0, and a missing "Name" or "Description" an empty text.
std::vector<CategoryDefinition> ReadCategoryDefinitions(std::string_view iniText);

// The names of a set of categories. Immutable.
class CUrlCatList : public ZSDKUrlCatList {
public:
    explicit CUrlCatList(std::vector<CategoryDefinition> definitions);

    int32_t GetCount() const { return static_cast<int32_t>(definitions_.size()); }

    // Null when there is none. Of several with one id, Get gives the last.
    const CategoryDefinition* GetAt(int32_t position) const;
    const CategoryDefinition* Get(int32_t id) const;

private:
    const std::vector<CategoryDefinition> definitions_;
    std::unordered_map<int32_t, const CategoryDefinition*> byId_;
};

}  // namespace VORNSDK

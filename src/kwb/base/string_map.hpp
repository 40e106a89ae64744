#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kwb {

struct KWBStrHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// Hash containers keyed by text. They are searched with a string_view, which costs no allocation.
template <class Value>
using CStaticHashMap = std::unordered_map<std::string, Value, KWBStrHash, std::equal_to<>>;

using CStringSet = std::unordered_set<std::string, KWBStrHash, std::equal_to<>>;

}  // namespace kwb

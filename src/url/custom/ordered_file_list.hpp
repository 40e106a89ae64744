#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/string_map.hpp"

namespace VORNSDK {

// The copies of the system-wide lists in the order in which they apply, each with the time that its server gave it.
class OrderdFileList {
public:
    static constexpr int64_t kNotKnown = 0;

    // A path that is held already keeps its place.
    void Add(const std::string& path, int64_t time);
    void Remove(const std::string& path);

    int64_t TimeOf(std::string_view path) const;
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    kwb::CStaticHashMap<int64_t> times_;
};

// The list on disk, a line "time:path" for each file. Failures are traced; a damaged file loads as an empty list.
// An empty list is not saved, and the file keeps what it held: false then, as when it cannot be written.
bool SaveIndexFileLocaly(const OrderdFileList& files, const std::string& path);
OrderdFileList LoadLocalySavedIndexFile(const std::string& path);

}  // namespace VORNSDK

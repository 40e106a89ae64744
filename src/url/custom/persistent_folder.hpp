#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VORNSDK {

// Where the copies of the system-wide lists, their saved index and the debug dump lie. Whatever else it holds gets
// deleted, so it is used only while it is a real folder of this user's.
class PersistentFolder {
public:
    explicit PersistentFolder(std::string_view tempDirectory);

    // Creates it when it is missing. False, with a trace, when it must not be used.
    bool Prepare() const;

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view name) const { return path_ + std::string(name); }

    // Deletes every file but those that have the names of these paths.
    void CleanCache(const std::vector<std::string>& keptPaths) const;

private:
    const std::string path_;
};

}  // namespace VORNSDK

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test {

// A fresh folder that is removed with all it holds.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    // Ends in "/".
    const std::string& Path() const { return path_; }
    std::string Path(std::string_view name) const { return path_ + std::string(name); }

    // Makes the subfolders in `name` too, and returns the file's path.
    std::string Write(std::string_view name, std::string_view content) const;
    std::string Read(std::string_view name) const;

    // The files in and below the folder, as sorted relative paths.
    std::vector<std::string> Files() const;

private:
    std::string path_;
};

}  // namespace test

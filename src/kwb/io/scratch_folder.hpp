#pragma once

#include <string>
#include <string_view>

namespace kwb {

// A fresh folder that only the user can enter, deleted together with all it holds.
class CScratchFolder {
public:
    // Throws CFile::CException.
    CScratchFolder(std::string_view parent, std::string_view prefix);
    CScratchFolder(const CScratchFolder&) = delete;
    ~CScratchFolder();

    // Ends with "/".
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kwb

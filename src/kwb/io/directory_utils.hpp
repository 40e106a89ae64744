#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwb::KWBDirectoryUtils {

// Both return 0 when the directory is there afterwards; otherwise they trace the failure and return its errno.
int MakeDir(std::string_view path);
int MakeDirRecursive(std::string_view path);

struct ListOptions {
    bool fullPaths = false;
    std::vector<std::string_view> excludedNames = {};  // compared exactly; applies to full paths only
};

// The files and subdirectories, sorted by name without regard to case. Empty when the directory cannot be read.
std::vector<std::string> ListFiles(std::string_view directory, const ListOptions& options = {});

}  // namespace kwb::KWBDirectoryUtils

#include "tests/support/unnamed_files.hpp"

#include <filesystem>

namespace test {

size_t UnnamedFilesIn(const std::string& folder) {
    namespace fs = std::filesystem;
    // The system shows a file that lost its name, or never had one, as "<folder>/<name or #inode> (deleted)".
    constexpr std::string_view kGone = " (deleted)";
    size_t count = 0;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", ignored)) {
        const std::string target = fs::read_symlink(entry.path(), ignored);
        const bool inFolder = target.starts_with(folder) && target.find('/', folder.size()) == target.npos;
        count += inFolder && target.ends_with(kGone);
    }
    return count;
}

}  // namespace test

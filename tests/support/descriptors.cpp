#include "tests/support/descriptors.hpp"

#include <filesystem>
#include <system_error>

namespace test {

int InotifyInstances() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:inotify";
    }
    return count;
}

}  // namespace test

#include "kwb/platform/temp_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "kwb/base/singleton.hpp"

namespace kwb {
namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

// With a trailing slash, lstat would follow a link.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::optional<mode_t> ModeOfOwnFolder(const std::string& path) {
    struct stat status;
    if (lstat(WithoutTrailingSlashes(path).c_str(), &status) != 0) return std::nullopt;
    if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return std::nullopt;
    return status.st_mode;
}

// Folders by their path without trailing slashes, with their permissions.
struct KeptFolders {
    std::mutex lock;
    std::map<std::string, mode_t> modes;
    std::map<std::string, bool> privateFolders;  // whether each was found taken over when last checked
};

// A child that fork() made keeps its own, as a thread of the parent may have held the lock.
KeptFolders& Kept() { return KWBForkSingleton<KeptFolders>::Instance(); }

}  // namespace

std::string PrivateFolderPath() {
    const char* system = secure_getenv("TMPDIR");
    return WithoutTrailingSlashes(system && *system ? system : "/tmp") + "/vornsdk-" + std::to_string(geteuid()) + "/";
}

bool IsPrivateFolder(const std::string& path) {
    const std::optional<mode_t> mode = ModeOfOwnFolder(path);
    return mode && (*mode & kOthers) == 0;
}

int MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) return errno;
    const std::optional<mode_t> mode = ModeOfOwnFolder(path);
    if (!mode) return EACCES;
    if ((*mode & ACCESSPERMS) != S_IRWXU && chmod(path.c_str(), S_IRWXU) != 0) return errno;
    return 0;
}

std::string GetTempPathString() {
    std::string path = PrivateFolderPath();
    if (const int error = MakePrivateFolder(path)) {
        errno = error;
        return {};
    }
    KeepPrivate(path);
    return path;
}

void KeepPrivate(const std::string& folder) {
    std::string path = WithoutTrailingSlashes(folder);
    KeptFolders& kept = Kept();
    const std::lock_guard lock(kept.lock);
    kept.privateFolders.try_emplace(std::move(path), false);
}

FolderCheck CheckPrivateFolders(std::string_view path) {
    const int error = errno;
    KeptFolders& kept = Kept();
    const std::lock_guard lock(kept.lock);
    FolderCheck check;
    for (auto& [folder, takenOver] : kept.privateFolders) {
        if (!path.starts_with(folder) || path.size() <= folder.size() || path[folder.size()] != '/') continue;
        // A folder made again here is this user's alone; one that somebody else made first is refused. One that cannot
        // be made at all is left for the operation itself to report.
        const bool fit = IsPrivateFolder(folder) || (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) ||
                         IsPrivateFolder(folder);
        if (!fit) check = {.error = EACCES, .isNews = check.isNews || !takenOver};
        takenOver = !fit;
    }
    errno = error;
    return check;
}

void RemakeWhenGone(const std::string& folder) {
    const std::string path = WithoutTrailingSlashes(folder);
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
    KeptFolders& kept = Kept();
    const std::lock_guard lock(kept.lock);
    kept.modes.try_emplace(path, status.st_mode & ALLPERMS);
}

bool RemakeIfGone(const std::string& folder) {
    const int error = errno;
    const std::string path = WithoutTrailingSlashes(folder);
    KeptFolders& kept = Kept();
    const std::lock_guard lock(kept.lock);
    const auto found = kept.modes.find(path);
    // The mode is set apart from mkdir, which the umask would narrow.
    const bool remade = found != kept.modes.end() && mkdir(path.c_str(), S_IRWXU) == 0;
    if (remade) chmod(path.c_str(), found->second);
    errno = error;
    return remade;
}

}  // namespace kwb

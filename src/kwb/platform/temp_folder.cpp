#include "kwb/platform/temp_folder.hpp"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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
    // Whether each was found taken over when last checked. None is ever removed, so that a check can look at the
    // folders after it has let go of the lock.
    std::map<std::string, std::atomic<bool>> privateFolders;
    std::atomic<bool> anyPrivate = false;
};

KeptFolders& Kept() {
    static KeptFolders* const folders = [] {
        auto* const made = new KeptFolders;  // Never destroyed: engine threads may outlive exit().
        // Every file operation takes the lock for a moment, so a host that forks while its threads work would
        // otherwise leave it held for ever in the child.
        pthread_atfork([] { Kept().lock.lock(); }, [] { Kept().lock.unlock(); }, [] { Kept().lock.unlock(); });
        return made;
    }();
    return *folders;
}

// The folders named to KeepPrivate that hold `path`, each with whether it was found taken over when last checked.
std::vector<std::pair<const std::string*, std::atomic<bool>*>> PrivateFoldersHolding(std::string_view path) {
    KeptFolders& kept = Kept();
    std::vector<std::pair<const std::string*, std::atomic<bool>*>> holding;
    if (!kept.anyPrivate) return holding;
    const std::lock_guard lock(kept.lock);
    for (auto& [folder, takenOver] : kept.privateFolders) {
        if (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/')
            holding.emplace_back(&folder, &takenOver);
    }
    return holding;
}

// A folder made again here is this user's alone; one that somebody else made first is refused. One that cannot be
// made at all is left for the operation itself to report.
bool IsFitForUse(const std::string& folder) {
    return IsPrivateFolder(folder) || (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) ||
           IsPrivateFolder(folder);
}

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
    kept.anyPrivate = true;
}

FolderCheck CheckPrivateFolders(std::string_view path) {
    const int error = errno;
    FolderCheck check;
    // The folders are looked at without the lock, so that threads that work with files in one never wait for each
    // other's system calls.
    for (const auto& [folder, takenOver] : PrivateFoldersHolding(path)) {
        const bool fit = IsFitForUse(*folder);
        const bool wasTakenOver = takenOver->exchange(!fit);
        if (!fit) check = {.error = EACCES, .isNews = check.isNews || !wasTakenOver};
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

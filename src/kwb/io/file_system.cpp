#include "kwb/io/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kwb/base/trace.hpp"
#include "kwb/platform/system_error.hpp"
#include "kwb/platform/temp_folder.hpp"

namespace kwb {
namespace {

std::optional<struct stat> StatusOf(std::string_view path) {
    struct stat status;
    if (stat(std::string(path).c_str(), &status) != 0) return std::nullopt;
    return status;
}

}  // namespace

bool IsDirectory(std::string_view path) {
    const auto status = StatusOf(path);
    return status && S_ISDIR(status->st_mode);
}

bool FileExists(std::string_view path) {
    const auto status = StatusOf(path);
    return status && !S_ISDIR(status->st_mode);
}

bool IsRegularFile(std::string_view path) {
    const auto status = StatusOf(path);
    return status && S_ISREG(status->st_mode);
}

std::optional<uint64_t> GetFileSize(std::string_view path) {
    if (const auto status = StatusOf(path)) return status->st_size;
    return std::nullopt;
}

std::optional<int64_t> GetModifiedTime(std::string_view path) {
    if (const auto status = StatusOf(path)) return status->st_mtime;
    return std::nullopt;
}

int CheckOwnFolder(std::string_view path) {
    const FolderCheck check = CheckPrivateFolders(path);
    if (check.isNews) {
        const CKeepErrno keepErrno;
        KwbTraceDiag(kDiagError, "The private folder of %.*s is no longer this user's own: it is not used",
                     static_cast<int>(path.size()), path.data());
    }
    return check.error;
}

CHandle OpenRegularFile(std::string_view path) {
    if (const int error = CheckOwnFolder(path)) {
        errno = error;
        return {};
    }
    CHandle file(open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status;
    if (file && (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))) file.Close();
    return file;
}

int SyncFolder(std::string_view folder) {
    const CHandle handle(open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle) return errno;
    return fsync(handle.Get()) == 0 ? 0 : errno;
}

bool RemoveFile(std::string_view path) { return unlink(std::string(path).c_str()) == 0 || errno == ENOENT; }

void CFileRemover::Reset(std::string path) noexcept {
    const CKeepErrno keepErrno;
    if (!path_.empty()) unlink(path_.c_str());
    path_ = std::move(path);
}

}  // namespace kwb

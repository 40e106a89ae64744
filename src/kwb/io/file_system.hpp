#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kwb/platform/unique_fd.hpp"

namespace kwb {

// All of these follow symbolic links, and none throws.
bool IsDirectory(std::string_view path);
bool FileExists(std::string_view path);  // and is no directory
bool IsRegularFile(std::string_view path);
std::optional<uint64_t> GetFileSize(std::string_view path);
std::optional<int64_t> GetModifiedTime(std::string_view path);  // of a file or directory, in seconds since 1970

// For reading. Empty for anything but a regular file, with errno set; a pipe or a device is never waited for.
CHandle OpenRegularFile(std::string_view path);

// 0, or EACCES when `path` lies in a private folder (see KeepPrivate) that is no longer this user's own: then the
// folder must not be used, which is traced as an error once each time it is found so. errno is left as it was. Every
// opener below and in CFile, KWBFileMap and KWBDirectoryUtils asks this first.
int CheckOwnFolder(std::string_view path);

// Returns once the names in `folder`, as renames left them, are on the disk: 0, or the errno value of the failure.
int SyncFolder(std::string_view folder);

// True when the file is gone afterwards, also when there was none. Otherwise errno says why.
bool RemoveFile(std::string_view path);

// Deletes a file when it goes out of scope, unless told to keep it.
class CFileRemover {
public:
    CFileRemover() = default;
    explicit CFileRemover(std::string path) : path_(std::move(path)) {}
    CFileRemover(const CFileRemover&) = delete;
    CFileRemover& operator=(const CFileRemover&) = delete;
    ~CFileRemover() { Reset(); }

    const std::string& Path() const { return path_; }

    // Deletes the file now and takes charge of another, or of none.
    void Reset(std::string path = {}) noexcept;
    void Keep() { path_.clear(); }

private:
    std::string path_;
};

}  // namespace kwb

#include "kwb/io/replacing_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kwb {
namespace {

// Hosts name some of the paths, and renaming over one such as /dev/null would put a plain file in the device's place.
void CheckReplaceable(const std::string& path) {
    if (path.empty()) throw CFile::CException("no path", ENOENT);
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        throw CFile::CException("not a plain file", S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
}

}  // namespace

CReplacingFile::CReplacingFile(std::string_view path, FilePermissions permissions) : path_(path) {
    try {
        CheckReplaceable(path_);
        // A name of its own for each writer, as several engines may share a folder.
        aside_.Reset(file_.CreateTemp({.prefix = path_ + '.', .suffix = "tmp"}, permissions));
    } catch (const CFile::CException& failure) {
        throw CFile::CException("fopen failed", failure.Error());
    }
}

void CReplacingFile::Commit() {
    try {
        // The bytes reach the disk before the name does, so that a power cut leaves the old file or the new one whole,
        // never a new name over data that was still in the cache.
        file_.SyncToDisk();
        file_.Close();
    } catch (const CFile::CException&) {
        aside_.Reset();
        throw;
    }
    if (std::rename(aside_.Path().c_str(), path_.c_str()) != 0) throw CFile::CException("move file failed", errno);
    aside_.Keep();
}

void WriteWholeFile(std::string_view path, std::string_view content, FilePermissions permissions) {
    CReplacingFile file(path, permissions);
    file.File().Write(content);
    file.Commit();
}

}  // namespace kwb

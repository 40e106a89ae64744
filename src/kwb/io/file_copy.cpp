#include <sys/stat.h>

#include <cerrno>

#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/replacing_file.hpp"

namespace kwb {
namespace {

constexpr size_t kCopyChunk = 64 * 1024;

// The copy of a private file is private too.
FilePermissions PermissionsLike(const CFile& file) {
    struct stat status {};
    fstat(file.Descriptor(), &status);
    return status.st_mode & (S_IRWXG | S_IRWXO) ? FilePermissions::FromUmask : FilePermissions::Private;
}

void CopyOver(std::string_view from, std::string_view to, const char* failureMessage) try {
    CFile source(from, "rb");
    CReplacingFile target(to, PermissionsLike(source));
    std::string chunk(kCopyChunk, '\0');
    while (const size_t count = source.ReadSome(chunk)) target.File().Write({chunk.data(), count});
    target.Commit();
} catch (const CFile::CException& failure) {
    throw CFile::CException(failureMessage, failure.Error());
}

}  // namespace

void CFile::Copy(std::string_view from, std::string_view to) { CopyOver(from, to, "copy file failed"); }

void CFile::Move(std::string_view from, std::string_view to) {
    constexpr char kMoveFailed[] = "move file failed";
    if (std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0) return;
    if (errno != EXDEV) throw CException(kMoveFailed, errno);
    CopyOver(from, to, kMoveFailed);
    // The target is in place by now, so a source that stays behind is no reason to report a failure.
    RemoveFile(from);
}

}  // namespace kwb

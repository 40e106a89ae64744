#include "kwb/archive/file_window.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kwb/base/exceptions.hpp"
#include "kwb/platform/system_error.hpp"

namespace kwb {
namespace {

uint64_t SizeOfFile(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        throw KWBExcep("cannot open the archive: file could not be opened (" + SystemErrorText(errno) + ")");
    }
    return static_cast<uint64_t>(status.st_size);
}

}  // namespace

size_t ReadAt(int descriptor, uint64_t offset, char* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = pread(descriptor, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw KWBExcep("error reading from file (" + SystemErrorText(errno) + ")");
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

FileTail::FileTail(int descriptor) : descriptor_(descriptor), fileSize_(SizeOfFile(descriptor)) {
    bytes_.resize(static_cast<size_t>(std::min<uint64_t>(fileSize_, kSize)));
    bytes_.resize(ReadAt(descriptor_, fileSize_ - bytes_.size(), bytes_.data(), bytes_.size()));
    // A file that shrank meanwhile ends where its bytes do.
    fileSize_ = fileSize_ - std::min<uint64_t>(fileSize_, kSize) + bytes_.size();
}

std::string_view FileWindow::Read(uint64_t offset, size_t count) {
    const uint64_t fileSize = file_.FileSize();
    if (offset >= fileSize) return {};
    count = static_cast<size_t>(std::min<uint64_t>(count, fileSize - offset));
    if (offset >= file_.Start()) return file_.Bytes().substr(static_cast<size_t>(offset - file_.Start()), count);
    if (offset < start_ || offset + count > start_ + bytes_.size()) {
        const bool onwards = offset >= start_ && offset <= start_ + bytes_.size() + fetch_;
        const size_t least = onwards ? fetch_ : kJumpFetch;
        bytes_.resize(static_cast<size_t>(std::min<uint64_t>(std::max(count, least), fileSize - offset)));
        bytes_.resize(ReadAt(file_.Descriptor(), offset, bytes_.data(), bytes_.size()));
        start_ = offset;
        count = std::min(count, bytes_.size());
    }
    return std::string_view(bytes_).substr(static_cast<size_t>(offset - start_), count);
}

}  // namespace kwb

#include "kwb/archive/file_window.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kwb/base/exceptions.hpp"
#include "kwb/platform/system_error.hpp"

namespace kwb {

std::string_view FileWindow::Read(uint64_t offset, size_t count) {
    if (offset >= fileSize_) return {};
    count = static_cast<size_t>(std::min<uint64_t>(count, fileSize_ - offset));
    if (offset < start_ || offset + count > start_ + bytes_.size()) {
        const bool onwards = offset >= start_ && offset <= start_ + bytes_.size() + fetch_;
        const size_t least = onwards ? fetch_ : kJumpFetch;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(std::max(count, least), fileSize_ - offset));
        bytes_.resize(wanted);
        size_t got = 0;
        while (got < wanted) {
            const ssize_t n = pread(descriptor_, bytes_.data() + got, wanted - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw KWBExcep("error reading from file (" + SystemErrorText(errno) + ")");
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        bytes_.resize(got);
        start_ = offset;
        count = std::min(count, got);
    }
    return std::string_view(bytes_).substr(static_cast<size_t>(offset - start_), count);
}

uint64_t SizeOfFile(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        throw KWBExcep("cannot open the archive: file could not be opened (" + SystemErrorText(errno) + ")");
    }
    return static_cast<uint64_t>(status.st_size);
}

}  // namespace kwb

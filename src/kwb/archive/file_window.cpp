#include "kwb/archive/file_window.hpp"

#include "kwb/archive/file_blocks.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>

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
    ++reads_;
    for (Window& window : windows_) {
        if (offset >= window.start && offset + count <= window.start + window.bytes.size()) {
            window.lastUse = reads_;
            credit_ += count;
            return std::string_view(window.bytes).substr(static_cast<size_t>(offset - window.start), count);
        }
    }
    // Records listed in an order of a sender's choosing jump about the file, or back and forth among more places than
    // there are windows, always near one and never in it: each block that they read is fetched once for them all, and
    // serves whatever read falls in it later.
    if (blocks_) {
        if (const std::optional<std::string_view> kept = blocks_->ReadKept(offset, count, joined_)) return *kept;
        const bool goesOn =
            std::ranges::any_of(windows_, [&](const Window& window) { return GoesOnFrom(window, offset); });
        if (!goesOn && reads_ > 1) {
            if (const std::optional<std::string_view> kept = blocks_->Read(offset, count, joined_)) return *kept;
        }
    }
    const Window& window = Fetch(offset, count);
    const auto skipped = static_cast<size_t>(offset - window.start);
    // A file that shrank meanwhile may end before the read.
    if (skipped >= window.bytes.size()) return {};
    return std::string_view(window.bytes).substr(skipped, count);
}

bool FileWindow::GoesOnFrom(const Window& window, uint64_t offset) const {
    return !window.bytes.empty() && offset >= window.start && offset <= window.start + window.bytes.size() + fetch_;
}

// Records read backwards reach a window from before it.
bool FileWindow::ReachesBackTo(const Window& window, uint64_t offset, size_t count) const {
    return !window.bytes.empty() && offset < window.start && window.start <= offset + count + fetch_;
}

// A read just behind a window goes on from it, and takes its place; another takes the place of the one unused longest.
FileWindow::Window& FileWindow::Fetch(uint64_t offset, size_t count) {
    const auto onwardsOf = [&](const Window& window) { return GoesOnFrom(window, offset); };
    const auto backOf = [&](const Window& window) { return ReachesBackTo(window, offset, count); };
    Window* taken = std::ranges::find_if(windows_, onwardsOf);
    const bool onwards = taken != std::end(windows_);
    const Window* reached = std::ranges::find_if(windows_, backOf);
    const bool back = !onwards && reached != std::end(windows_);
    if (!onwards) taken = &*std::ranges::min_element(windows_, {}, &Window::lastUse);
    // Records that follow or precede each other may skip what lies between them, as data that is not read; a window
    // passed over so counts as used, up to the file's size in all.
    if (back || (onwards && offset >= taken->start + taken->bytes.size())) {
        const uint64_t passed = std::min<uint64_t>((back ? reached : taken)->bytes.size(), passing_);
        passing_ -= passed;
        credit_ += passed;
    }
    // The first read of all may be a record that others follow; a jump to another place seldom is.
    const size_t wanted = onwards || back || reads_ == 1 ? fetch_ : kJumpFetch;
    const size_t beyond = static_cast<size_t>(std::min<uint64_t>(wanted > count ? wanted - count : 0, credit_));
    credit_ -= beyond;
    // Reaching back, a window still holds what a record's header leads to.
    const size_t ahead = back ? std::min(beyond, kJumpFetch) : beyond;
    const uint64_t start = offset - std::min<uint64_t>(offset, beyond - ahead);
    taken->bytes.resize(static_cast<size_t>(std::min<uint64_t>(offset + count + ahead, file_.FileSize()) - start));
    taken->bytes.resize(ReadAt(file_.Descriptor(), start, taken->bytes.data(), taken->bytes.size()));
    taken->start = start;
    taken->lastUse = reads_;
    return *taken;
}

}  // namespace kwb

#include "kwb/io/shared_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "kwb/base/singleton.hpp"
#include "kwb/io/file.hpp"

namespace kwb {
namespace {

// A reader that finds the file changed reads it again, as often as this, before it gives up: a writer that replaces
// the file renames over it and so cannot race a reader, and one that writes in place is soon done.
constexpr int kReadAttempts = 3;

// Tells one state of an open file from another while it is read: a write changes its size or its modification time.
// Changes of the status alone (chmod, chown, a link made or removed, a rename over the name) leave the bytes as they
// were, and so do not count. The times cannot tell two contents apart, since many file systems and kernels keep them
// in steps of milliseconds or seconds, and a restore sets them back; that is why contents are shared by their bytes.
struct Version {
    int64_t size, modifiedSeconds, modifiedNanoseconds;
    bool operator==(const Version&) const = default;
};

Version VersionOf(const CFile& file) {
    struct stat status {};
    if (fstat(file.Descriptor(), &status) != 0) throw CFile::CException("fstat failed", errno);
    // A device has no size to weigh the bytes against, and some never end.
    if (!S_ISREG(status.st_mode)) throw CFile::CException("not a plain file", EINVAL);
    return {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// Nothing when the file changed while it was read, which would give bytes that it never held together.
std::optional<std::string> ReadUnchanged(std::string_view path, uint64_t maxSize) {
    CFile file(path, "rb");
    const Version version = VersionOf(file);
    std::string content = file.ReadAll(maxSize);
    if (VersionOf(file) != version || std::ssize(content) != version.size) return std::nullopt;
    return content;
}

// The contents that somebody still holds, found by their bytes. A child that fork() made holds its own, as a thread of
// the parent may have held the lock.
class HeldContents {
public:
    // The held content with the same bytes, or else `content`, held from now on.
    std::shared_ptr<const std::string> Share(std::shared_ptr<const std::string> content) {
        const size_t key = std::hash<std::string_view>()(*content);
        const std::lock_guard lock(mutex_);
        std::erase_if(contents_, [](const auto& entry) { return entry.second.expired(); });
        const auto [first, last] = contents_.equal_range(key);
        for (auto entry = first; entry != last; ++entry) {
            if (auto held = entry->second.lock(); held && *held == *content) return held;
        }
        contents_.emplace(key, content);
        return content;
    }

private:
    std::mutex mutex_;
    std::unordered_multimap<size_t, std::weak_ptr<const std::string>> contents_;
};

}  // namespace

std::shared_ptr<const std::string> ReadSharedFile(std::string_view path, uint64_t maxSize) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (std::optional<std::string> content = ReadUnchanged(path, maxSize)) {
            return KWBForkSingleton<HeldContents>::Instance().Share(
                std::make_shared<const std::string>(std::move(*content)));
        }
    }
    throw CFile::CException("file changed while it was read", EAGAIN);
}

}  // namespace kwb

#include "kwb/io/shared_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "kwb/base/singleton.hpp"
#include "kwb/io/file.hpp"

namespace kwb {
namespace {

// Tells one state of an open file from another while it is read: a write changes its size or its times. Times alone
// cannot tell two contents apart, since many file systems and kernels keep them in steps of milliseconds or seconds,
// and a restore sets the modification time back.
struct Version {
    int64_t size, modifiedSeconds, modifiedNanoseconds, changedSeconds, changedNanoseconds;
    bool operator==(const Version&) const = default;
};

Version VersionOf(const CFile& file) {
    struct stat status {};
    if (fstat(file.Descriptor(), &status) != 0) throw CFile::CException("fstat failed", errno);
    // A device has no size to weigh the bytes against, and some never end.
    if (!S_ISREG(status.st_mode)) throw CFile::CException("not a plain file", EINVAL);
    return {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

// The contents that somebody still holds, found by their bytes.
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
    CFile file(path, "rb");
    const Version version = VersionOf(file);
    auto content = std::make_shared<const std::string>(file.ReadAll(maxSize));
    // A file cut or written while it was read would give bytes that it never held together.
    if (VersionOf(file) != version || std::ssize(*content) != version.size)
        throw CFile::CException("file changed while it was read", EAGAIN);
    return KWBSingleton<HeldContents>::Instance().Share(std::move(content));
}

}  // namespace kwb

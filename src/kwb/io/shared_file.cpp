#include "kwb/io/shared_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

#include "kwb/base/singleton.hpp"
#include "kwb/io/file.hpp"

namespace kwb {
namespace {

// Tells one state of a file from another: a rename over it changes the inode, a write its times, and nobody can set
// the change time back.
struct Version {
    int64_t device, inode, size, modifiedSeconds, modifiedNanoseconds, changedSeconds, changedNanoseconds;
    auto operator<=>(const Version&) const = default;
};

Version VersionOf(const CFile& file) {
    struct stat status {};
    if (fstat(file.Descriptor(), &status) != 0) throw CFile::CException("fstat failed", errno);
    return {static_cast<int64_t>(status.st_dev),
            static_cast<int64_t>(status.st_ino),
            status.st_size,
            status.st_mtim.tv_sec,
            status.st_mtim.tv_nsec,
            status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

class HeldContents {
public:
    std::shared_ptr<const std::string> Find(const Version& version) {
        const std::lock_guard lock(mutex_);
        const auto found = contents_.find(version);
        return found == contents_.end() ? nullptr : found->second.lock();
    }

    // Another reader may have kept the same version meanwhile; then its content is the one shared.
    std::shared_ptr<const std::string> Keep(const Version& version, std::shared_ptr<const std::string> content) {
        const std::lock_guard lock(mutex_);
        std::erase_if(contents_, [](const auto& entry) { return entry.second.expired(); });
        const auto [entry, added] = contents_.try_emplace(version, content);
        if (!added) return entry->second.lock();
        return content;
    }

private:
    std::mutex mutex_;
    std::map<Version, std::weak_ptr<const std::string>> contents_;
};

}  // namespace

std::shared_ptr<const std::string> ReadSharedFile(std::string_view path, uint64_t maxSize) {
    CFile file(path, "rb");
    const Version version = VersionOf(file);
    HeldContents& held = KWBSingleton<HeldContents>::Instance();
    if (auto content = held.Find(version)) return content;

    auto content = std::make_shared<const std::string>(file.ReadAll(maxSize));
    // A file cut or written while it was read would give bytes that it never held together.
    if (VersionOf(file) != version || std::ssize(*content) != version.size)
        throw CFile::CException("file changed while it was read", EAGAIN);
    return held.Keep(version, std::move(content));
}

}  // namespace kwb

#include "kwb/io/file_map.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "kwb/base/exceptions.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace kwb {

void KWBFileMap::Open(std::string_view path, MapAccess access) {
    Close();
    if (const int error = CheckOwnFolder(path)) throw KWBFileMapExcep(error, "Create file failed");
    const CHandle file(open(std::string(path).c_str(), (access == MapAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC));
    if (!file) throw KWBFileMapExcep(errno, "Create file failed");
    Attach(file.Get(), access);
}

void KWBFileMap::Attach(int descriptor, MapAccess access) {
    constexpr char kMapFailed[] = "Invalid map base address ";
    Close();
    struct stat status;
    if (fstat(descriptor, &status) != 0) throw KWBFileMapExcep(errno, kMapFailed);
    const auto size = static_cast<size_t>(status.st_size);
    const int protection = access == MapAccess::Read ? PROT_READ : PROT_READ | PROT_WRITE;
    void* const address = mmap(nullptr, size, protection, MAP_SHARED, descriptor, 0);
    if (address == MAP_FAILED) throw KWBFileMapExcep(errno, kMapFailed);
    view_ = {static_cast<char*>(address), size};
}

void KWBFileMap::Close() noexcept {
    if (!view_.empty()) munmap(view_.data(), view_.size());
    view_ = {};
}

}  // namespace kwb

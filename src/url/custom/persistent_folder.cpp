/*
 * Manages the folder of cached files, whose path is fixed at construction. Prepare must have
 * succeeded before CleanCache, which deletes by exclusion.
 */
#include "url/custom/persistent_folder.hpp"

#include "kwb/base/string_map.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/path.hpp"
#include "kwb/platform/clock.hpp"
#include "kwb/platform/temp_folder.hpp"

namespace VORNSDK {

PersistentFolder::PersistentFolder(std::string_view tempDirectory)
    : path_(kwb::JoinPath(tempDirectory, "drav_ccpd/")) {}

bool PersistentFolder::Prepare() const {
    const int error = kwb::MakePrivateFolder(path_);
    if (error != 0) {
        kwb::KwbTraceDiag(kwb::kDiagError, "[%s:%d] [CWebSecCustomCache::Init()] Cannot use folder %s, error: %d",
                          KWB_HERE, path_.c_str(), error);
    }
    return error == 0;
}

void PersistentFolder::CleanCache(const std::vector<std::string>& keptPaths) const {
    kwb::KwbTrace("[%s:%d] [CWebSecCustomCache::CleanCache()] Cleaning persistent cache", KWB_HERE);
    kwb::CStringSet kept;
    // Just the part after the last slash is compared: "/tmp/x/a.txt" keeps "a.txt". Without a
    // slash, rfind gives npos, npos + 1 wraps to 0, and the whole text is the name.
    for (const std::string& path : keptPaths) kept.insert(path.substr(path.rfind('/') + 1));

    for (const std::string& name : kwb::KWBDirectoryUtils::ListFiles(path_)) {
        if (kept.contains(name)) continue;
        const std::string path = PathOf(name);
        const std::optional<int64_t> modified = kwb::GetModifiedTime(path);
        // A file whose time cannot be read, or lies in the future, is left alone.
        if (modified && *modified <= kwb::Clock::UnixSeconds()) kwb::RemoveFile(path);
    }
}

}  // namespace VORNSDK

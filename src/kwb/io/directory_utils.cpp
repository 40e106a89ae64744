#include "kwb/io/directory_utils.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/path.hpp"
#include "kwb/platform/system_error.hpp"

namespace kwb::KWBDirectoryUtils {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

std::vector<std::string> ReadNames(std::string_view directory) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirectoryCloser> listing(opendir(std::string(directory).c_str()));
    if (!listing) return names;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

// This is the order in which rule files load. Folding to upper case puts '_' after the letters.
bool ListedBefore(const std::string& a, const std::string& b) {
    const int order = ToUpper(a).compare(ToUpper(b));
    return order != 0 ? order < 0 : a < b;
}

}  // namespace

int MakeDir(std::string_view path) {
    const std::string name(path);
    if (const int error = CheckOwnFolder(name)) return error;
    if (mkdir(name.c_str(), 0777) == 0) return 0;
    const int error = errno;
    if (IsDirectory(name)) return 0;
    KwbTrace("[%s:%d] [CStaticRecurrentDownloader::MakeDir(string&)] Could not create directory %s. Error: %s (%d)",
             KWB_HERE, name.c_str(), SystemErrorText(error).c_str(), error);
    return error;
}

int MakeDirRecursive(std::string_view path) {
    for (size_t start = path.find_first_not_of('/'); start != path.npos;) {
        const size_t end = path.find('/', start);
        if (const int error = MakeDir(path.substr(0, end))) return error;
        start = path.find_first_not_of('/', end);
    }
    return 0;
}

std::vector<std::string> ListFiles(std::string_view directory, const ListOptions& options) {
    std::vector<std::string> names = ReadNames(directory);
    std::sort(names.begin(), names.end(), ListedBefore);
    if (!options.fullPaths) return names;
    for (const std::string_view excluded : options.excludedNames) std::erase(names, excluded);
    for (std::string& name : names) name = JoinPath(directory, name);
    return names;
}

}  // namespace kwb::KWBDirectoryUtils

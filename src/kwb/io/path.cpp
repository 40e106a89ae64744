#include "kwb/io/path.hpp"

#include "kwb/base/format.hpp"
#include "kwb/base/random.hpp"
#include "kwb/platform/clock.hpp"
#include "kwb/platform/process.hpp"

namespace kwb {
namespace {

constexpr size_t kMaxPartLength = 255;

std::string_view TakePart(std::string_view& rest, size_t length) {
    const std::string_view part = rest.substr(0, length);
    rest.remove_prefix(part.size());
    return part.substr(0, kMaxPartLength);
}

}  // namespace

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') parts.drive = TakePart(path, 2);
    if (const size_t last = path.find_last_of("/\\"); last != path.npos) parts.directory = TakePart(path, last + 1);
    parts.name = TakePart(path, path.rfind('.'));
    parts.extension = TakePart(path, path.size());
    return parts;
}

std::string_view GetFileExtension(std::string_view path) { return SplitPath(path).extension; }

std::string GetFileNameFromPath(std::string_view path) {
    const PathParts parts = SplitPath(path);
    return std::string(parts.name).append(parts.extension);
}

std::string WithTrailingSlash(std::string_view directory) {
    std::string result(directory);
    if (!result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    return WithTrailingSlash(directory).append(name);
}

std::string MakeUniqueTempName(const TempNaming& naming) {
    std::string path = JoinPath(naming.directory, naming.prefix);
    AppendFormat(path, "%X%X", static_cast<uint32_t>(Clock::UnixSeconds()),
                 static_cast<uint32_t>(CurrentThreadId()) + RandomNumber());
    if (!naming.suffix.empty() && naming.suffix.front() != '.') path += '.';
    return path + naming.suffix;
}

}  // namespace kwb

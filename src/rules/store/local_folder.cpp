/*
 * Lists the administrator's rule files in reading order and sums up a list of files in one digest,
 * by which a caller can tell that something changed. The digest depends on the order of the paths
 * as well as on their contents. Files that cannot be read do not make it fail.
 */
#include "rules/store/local_folder.hpp"

#include "kwb/base/digest.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kReadSize = 64 * 1024;

// What a download is called until it is whole. Half a line such as "white_from @" would let everything in.
bool IsUnfinishedDownload(std::string_view path, const std::string& folder) {
    // The dot after the name matters: "CustomRules.txt.1.tmp" is skipped, while an administrator's
    // own "CustomRules.tmp" is still read as rules.
    return path.ends_with(".tmp") &&
           (path.starts_with(folder + kSystemWideRulesFile + '.') || path.starts_with(folder + kCustomRulesFile + '.'));
}

// Empty when the file cannot be read.
std::string DigestOfFile(const std::string& path) try {
    if (!kwb::IsRegularFile(path)) return {};
    kwb::CFile file(path, "rb");
    kwb::KWBMD5 digest;
    std::string piece(kReadSize, '\0');
    while (const size_t count = file.ReadSome(piece)) {
        kwb::CancellationPoint();
        // The last piece is usually shorter than the buffer, so only the `count` bytes just read
        // are added.
        digest.Update({piece.data(), count});
    }
    return digest.Final();
} catch (const kwb::CFile::CException&) {
    return {};
}

}  // namespace

std::vector<std::string> ListLocalRuleFiles(const std::string& folder) {
    std::vector<std::string> paths = kwb::KWBDirectoryUtils::ListFiles(
        folder, {.fullPaths = true, .excludedNames = {kSystemWideRulesFile, kCustomRulesFile}});
    std::erase_if(paths, [&](std::string_view path) { return IsUnfinishedDownload(path, folder); });
    // The two names were excluded from the listing above, so each stands in the result exactly
    // once.
    paths.insert(paths.begin(), {folder + kSystemWideRulesFile, folder + kCustomRulesFile});
    return paths;
}

std::string DigestOfFiles(const std::vector<std::string>& paths) {
    kwb::KWBMD5 digest;
    // The NULs mark where a path and its digest end. A missing file adds an empty digest, which
    // differs from the MD5 of an empty file, so creating an empty file shows as a change.
    for (const std::string& path : paths) digest.Update(path + '\0' + DigestOfFile(path) + '\0');
    return digest.Final();
}

}  // namespace VORNSDK

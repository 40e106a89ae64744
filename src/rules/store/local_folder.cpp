#include "rules/store/local_folder.hpp"

#include "kwb/base/digest.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kReadSize = 64 * 1024;

// Empty when the file cannot be read.
std::string DigestOfFile(const std::string& path) try {
    if (!kwb::IsRegularFile(path)) return {};
    kwb::CFile file(path, "rb");
    kwb::KWBMD5 digest;
    std::string piece(kReadSize, '\0');
    while (const size_t count = file.ReadSome(piece)) {
        kwb::CancellationPoint();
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
    paths.insert(paths.begin(), {folder + kSystemWideRulesFile, folder + kCustomRulesFile});
    return paths;
}

std::string DigestOfFiles(const std::vector<std::string>& paths) {
    kwb::KWBMD5 digest;
    for (const std::string& path : paths) digest.Update(path + '\0' + DigestOfFile(path) + '\0');
    return digest.Final();
}

}  // namespace VORNSDK

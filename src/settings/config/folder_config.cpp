#include "settings/config/folder_config.hpp"

#include "kwb/io/directory_utils.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/path.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

namespace {

// Better a clear message at start-up than a failure in the middle of a classification. The probe is made as the
// engine's other temporary files are, under a fresh name and never through a link, so that it cannot touch a file
// that somebody left in the folder.
void CheckTempDir(const std::string& folder, const std::string& key) {
    try {
        kwb::CFile probe;
        const kwb::CFileRemover removal(
            probe.CreateTemp({.directory = folder, .prefix = "drav_test", .suffix = "tmp"}));
    } catch (const kwb::CFile::CException&) {
        ThrowBadConfiguration("Could not access temporary directory " + folder +
                              ", please check the access rights or change the location using " + key +
                              "=<Directory> in the Connection String");
    }
    kwb::RemakeWhenGone(folder);
}

std::string ReadTempDir(const kwb::CKeyValueList& keys) {
    const std::optional<std::string> given = keys.GetString("TempDir");
    std::string folder = ConfiguredFolder(given ? *given : kwb::GetTempPathString());
    if (folder.empty()) {
        ThrowBadConfiguration(
            "Invalid temprorary directory, please check the access rights to you default temp directory or change "
            "the location using TempDir=<Directory> in the Connection String");
    }
    CheckTempDir(folder, "TempDir");
    return folder;
}

// Nothing when the key is absent or empty.
std::optional<std::string> ReadSpecialTempDir(const kwb::CKeyValueList& keys, const std::string& key) {
    std::string folder = ConfiguredFolder(keys.GetString(key).value_or(""));
    if (folder.empty()) return std::nullopt;
    CheckTempDir(folder, key);
    return folder;
}

std::string ReadCustomRulesFolder(const kwb::CKeyValueList& keys, const std::string& tempDir) {
    if (const auto given = keys.GetString("CustomRulesFilePath")) return ConfiguredFolder(*given);
    std::string folder = tempDir + "customRules/";
    kwb::KWBDirectoryUtils::MakeDirRecursive(folder);
    return folder;
}

}  // namespace

std::string ConfiguredFolder(std::string_view text) {
    std::string folder(text);
    // Texts written for the other platform end with its separator.
    if (folder.ends_with('\\')) folder.back() = '/';
    return kwb::WithTrailingSlash(folder);
}

FolderConfig ReadFolders(const kwb::CKeyValueList& keys) {
    FolderConfig folders;
    folders.temp = ReadTempDir(keys);
    folders.zipTemp = ReadSpecialTempDir(keys, "ZipTempDir").value_or(folders.temp);
    folders.imageTemp = ReadSpecialTempDir(keys, "ImageTempDir").value_or(folders.temp);
    folders.customRules = ReadCustomRulesFolder(keys, folders.temp);
    return folders;
}

}  // namespace VORNSDK

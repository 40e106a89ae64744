#pragma once

#include <string>
#include <string_view>

#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"

namespace kwb {

// Writes a file beside `path` and renames it over `path` on Commit, so that readers see the old content or the new,
// never a part. Commit renames only once the content is on the disk, so that this holds across a power cut too.
// Without a successful Commit the old file stays and nothing is left behind.
// Throws CFile::CException: "fopen failed" from the constructor, then the write failures, "fsync failed" and
// "move file failed".
class CReplacingFile {
public:
    explicit CReplacingFile(std::string_view path, FilePermissions permissions = FilePermissions::FromUmask);

    CFile& File() { return file_; }
    const std::string& AsidePath() const { return aside_.Path(); }  // empty once committed

    void Commit();

private:
    std::string path_;
    CFileRemover aside_;
    CFile file_;
};

// The same for content that is at hand in one piece.
void WriteWholeFile(std::string_view path, std::string_view content,
                    FilePermissions permissions = FilePermissions::FromUmask);

}  // namespace kwb

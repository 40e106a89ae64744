#include "kwb/io/scratch_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"

namespace kwb {

CScratchFolder::CScratchFolder(std::string_view parent, std::string_view prefix)
    : path_(JoinPath(parent, prefix) + "XXXXXX") {
    if (const int error = CheckOwnFolder(path_)) throw CFile::CException("create folder failed", error);
    if (!mkdtemp(path_.data())) throw CFile::CException("create folder failed", errno);
    path_ += '/';
}

CScratchFolder::~CScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kwb

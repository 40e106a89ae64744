#include "kwb/io/scratch_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "kwb/io/file.hpp"

namespace kwb {

CScratchFolder::CScratchFolder(std::string_view parent, std::string_view prefix)
    : path_(JoinPath(parent, prefix) + "XXXXXX") {
    if (!mkdtemp(path_.data())) throw CFile::CException("create folder failed", errno);
    path_ += '/';
}

CScratchFolder::~CScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kwb

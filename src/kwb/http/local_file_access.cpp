#include "kwb/http/local_file_access.hpp"

namespace kwb {

bool CLocalFileAccess::Open(CFile::OpenFlags flags) try {
    file_.Open(path_, flags);
    mode_ = flags;
    return true;
} catch (const CFile::CException&) {
    return false;
}

bool CLocalFileAccess::ReadAll(std::string& bytes) try {
    bytes += file_.ReadAll();
    return true;
} catch (const CFile::CException&) {
    return false;
}

bool CLocalFileAccess::ReadLine(std::string& line) try {
    return file_.ReadLine(line, /*keepEmpty=*/true) || !line.empty();
} catch (const CFile::CException&) {
    return false;
}

}  // namespace kwb

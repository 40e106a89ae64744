#pragma once

#include <string>

#include "kwb/http/file_access.hpp"

namespace kwb {

// Its lines lose a CR before the LF.
class CLocalFileAccess final : public IFileAccess {
public:
    explicit CLocalFileAccess(std::string path) : path_(std::move(path)) {}

    bool Open(CFile::OpenFlags flags = {}) override;
    void Close() override { file_.Discard(); }
    int64_t GetModifiedTime() override { return file_.ModifiedTime(); }
    bool ReadAll(std::string& bytes) override;
    bool ReadLine(std::string& line) override;

private:
    const std::string path_;
    CFile file_;
};

}  // namespace kwb

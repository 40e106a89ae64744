#pragma once

#include <cstdint>
#include <string>

#include "kwb/base/ref_count.hpp"
#include "kwb/io/file.hpp"

namespace kwb {

// Reads a document without caring whether it is a local file or comes over HTTP. Failures are results.
class IFileAccess : public CRefCountNumber {
public:
    virtual bool Open(CFile::OpenFlags flags = {}) = 0;
    virtual void Close() = 0;

    // The flags with which a local file was last opened.
    CFile::OpenFlags OpenMode() const { return mode_; }

    // Seconds since 1970; 0 when unknown.
    virtual int64_t GetModifiedTime() = 0;

    // Appends the document to `bytes`.
    virtual bool ReadAll(std::string& bytes) = 0;

    // Empty after a failure.
    std::string ReadAllText() {
        std::string text;
        ReadAll(text);
        return text;
    }

    // The next line without its LF, be it empty or the unterminated last one. False at the end.
    virtual bool ReadLine(std::string& line) = 0;

protected:
    CFile::OpenFlags mode_;
};

}  // namespace kwb

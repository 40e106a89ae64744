#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kwb/http/file_access.hpp"
#include "kwb/http/static_downloader.hpp"

namespace kwb {

// Its lines keep a CR before the LF.
class CHttpFileAccess final : public IFileAccess {
public:
    struct Location {
        std::string url{};
        std::string spillFolder{};  // Takes a large document for as long as it is open.
        http::CProxySettings proxy{};
    };

    // Without a proxy, the host is resolved by the resolver that the process has at this moment.
    explicit CHttpFileAccess(Location location);

    // Downloads the document. Also true when it has not changed since the last Open, but there is then nothing
    // to read.
    bool Open(CFile::OpenFlags flags = {}) override;
    void Close() override;

    // By the first Last-Modified header that it is asked about and can read.
    int64_t GetModifiedTime() override;
    bool ReadAll(std::string& bytes) override;
    bool ReadLine(std::string& line) override;

private:
    const Location location_;
    const http::KWBStaticDownloader downloader_;
    std::optional<http::KWBStaticContent> content_;
    std::string_view data_;
    std::string_view unreadLines_;
    std::string lastModified_;
    int64_t modifiedTime_ = 0;
};

}  // namespace kwb

#pragma once

#include <cstdint>
#include <string_view>

#include "kwb/http/response_parser.hpp"
#include "kwb/io/file.hpp"

namespace kwb::http {

// The owner's side of a recurrent download. Called on whichever thread runs the cycle, one cycle at a time.
// Each new copy is offered twice: as it arrived, and then as the persistent file.
class PostDownloadProcessor {
public:
    virtual ~PostDownloadProcessor() = default;

    virtual bool ProcessContent(std::string_view /*data*/) { return true; }

    // The file is as it is stored, so still scrambled if the downloader scrambles. False rejects it. No download is
    // longer than ResponseParser::kMaxBodySize, and a stored copy that is, such as one grown sparse, is not read.
    virtual bool ProcessFile(CFile& file) { return ProcessContent(file.ReadAll(ResponseParser::kMaxBodySize)); }

    // A cycle brought no new copy. `status` is 304 when there is none, and 0 when no source answered.
    virtual void ProcessNotDownloaded(int32_t /*status*/) {}
};

}  // namespace kwb::http

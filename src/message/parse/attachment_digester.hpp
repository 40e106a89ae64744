#pragma once

#include <string>
#include <string_view>

#include "kwb/base/digest.hpp"
#include "message/signature/attachment_info.hpp"

namespace VORNSDK {

// Computes the digests of a file whose content comes in pieces. The sampled ones survive the small changes that a virus
// makes to each copy of itself.
class AttachmentDigester {
public:
    void Update(std::string_view bytes);
    AttachmentDigests Finish() const;

private:
    kwb::KWBMD5 md5_;
    kwb::KWBSHA256 sha256_;
    kwb::KWBMD5 sampledMd5_;
    uint64_t nextSampled_ = 100;  // an offset in the content
    std::string head_;
};

}  // namespace VORNSDK

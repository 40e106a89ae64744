#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VORNSDK {

// In base64. Each is empty when the content was too short for it, or was not digested.
struct AttachmentDigests {
    std::string md5;
    std::string sha256;      // needs 64 bytes
    std::string sampledMd5;  // of single bytes at fixed offsets
    std::string headSample;  // the MD5 of ten slices of the content's beginning
};

// An attached file, or an entry of an attached archive.
struct CAttachmentInfo {
    std::string name;       // UTF-8, cleaned
    std::string extension;  // or "zipin" for a zip left closed inside a zip, "zipnr" for one that cannot be read
    int32_t group = 0;      // of the extension, 1 to 4; 0 when the Center takes no interest in it
    uint32_t size = 0;
    bool isArchive = false;
    bool topLevel = false;  // a part of a message, not an archive entry
    AttachmentDigests digests;
};

inline constexpr size_t kMaxAttachments = 100;

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "message/signature/attachment_info.hpp"

namespace VORNSDK {

// They continue the numbers of FeatureKind in cache keys.
enum class AttachmentValueKind : uint8_t { Name = 15, Checksum = 16, Body = 17 };

// One thing that the Center may know an attachment by.
struct COpenValue {
    // What the Center answered for it.
    struct Result {
        uint32_t ttd = 0;
        int32_t outbreakClass = 0;
        int32_t lifetime = 0;
    };

    COpenValue(AttachmentValueKind kind, std::string text);

    AttachmentValueKind kind;
    std::string openText;
    std::string keyText;  // the base64 of the open text's MD5
    Result result;
};

// An attachment that the Center is asked about.
struct CAttachment {
    explicit CAttachment(const CAttachmentInfo& info);

    std::string extension;
    int32_t group;
    uint32_t size;
    COpenValue name;
    COpenValue fullChecksum;
    std::string sha256;  // only shown to the host
    std::vector<COpenValue> bodyValues;
};

// Replies refer to attachments by their position.
using CCategoryAttachmentValues = std::vector<CAttachment>;

// The values of the records worth asking about: files of a known group, and the archives that hold such files. In
// `records`, such an entry takes its archive's size, and the archive the lowest group among them.
CCategoryAttachmentValues SelectAttachmentValues(std::span<CAttachmentInfo> records);

}  // namespace VORNSDK

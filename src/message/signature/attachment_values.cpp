/*
 * Turns a message's attachment records into the values that the Center is asked about.
 * SelectAttachmentValues first marks and adjusts the records in place and only then copies the
 * marked ones, because a later entry can still change the group of an archive before it.
 */
#include "message/signature/attachment_values.hpp"

#include <optional>
#include <utility>

#include "kwb/base/digest.hpp"

namespace VORNSDK {

// The key is hashed from the member, since `text` has been moved from by then. This needs openText
// to stay declared before keyText.
COpenValue::COpenValue(AttachmentValueKind kind, std::string text)
    : kind(kind), openText(std::move(text)), keyText(kwb::MD5Base64OfText(openText)) {}

CAttachment::CAttachment(const CAttachmentInfo& info)
    : extension(info.extension),
      group(info.group),
      size(info.size),
      name(AttachmentValueKind::Name, info.name),
      fullChecksum(AttachmentValueKind::Checksum, info.digests.md5),
      sha256(info.digests.sha256) {
    const AttachmentDigests& digests = info.digests;
    if (!digests.sampledMd5.empty()) bodyValues.emplace_back(AttachmentValueKind::Body, "1_" + digests.sampledMd5);
    if (!digests.headSample.empty()) bodyValues.emplace_back(AttachmentValueKind::Body, "2_" + digests.headSample);
}

CCategoryAttachmentValues SelectAttachmentValues(std::span<CAttachmentInfo> records) {
    std::vector<bool> checkable(records.size());
    std::optional<size_t> openArchive;
    for (size_t i = 0; i < records.size(); ++i) {
        CAttachmentInfo& record = records[i];
        // Entries must follow their archive: the next top-level record closes it, while an archive
        // nested inside leaves the outer one open.
        if (record.topLevel) openArchive = record.isArchive ? std::optional(i) : std::nullopt;
        if (record.isArchive || record.group == 0) continue;

        checkable[i] = true;
        if (!openArchive) continue;
        checkable[*openArchive] = true;
        CAttachmentInfo& archive = records[*openArchive];
        record.size = archive.size;
        // Group 0 means none, so it gives way to any other: entries of groups 3 and 2 turn 0 into
        // 3, then 2.
        if (archive.group == 0 || record.group < archive.group) archive.group = record.group;
    }

    CCategoryAttachmentValues values;
    for (size_t i = 0; i < records.size(); ++i) {
        if (checkable[i]) values.emplace_back(records[i]);
    }
    return values;
}

}  // namespace VORNSDK

#pragma once

#include <cstdint>

#include "settings/category/category_settings.hpp"
#include "settings/category/image_settings.hpp"
#include "settings/category/subject_body_settings.hpp"
#include "settings/category/subject_prefixes.hpp"

namespace VORNSDK {

// Attachments have no share in the settings block; the configuration alone decides.
struct CAttachmentSettings {
    bool hashed = false;  // Names travel as hashes.
};

// The settings of all feature kinds, as a login reply and the ticket file carry them.
struct CSettingsBlock final : IReadableObject, IWriteableObject {
    // `hashMask` is the configuration key "Hash".
    explicit CSettingsBlock(uint32_t hashMask);

    void Read(QVStream& stream) override;
    void Write(QVStream& stream) const override;

    const CCategorySettings& ForKind(FeatureKind kind) const;

    CCategorySettings subject;
    CCategorySettings senderIp;
    CDomainSettings domain;
    CCategorySettings from;
    CSubjectBodySettings subjectBody;
    CCategorySettings apxSubject;
    CURLSettings url;
    CImageSettings image;
    CAttachmentSettings attachment;
    CSubjectPrefixes subjectPrefixes;
};

}  // namespace VORNSDK

#pragma once

#include <cstdint>

#include "settings/category/category_settings.hpp"
#include "settings/category/image_settings.hpp"
#include "settings/category/subject_body_settings.hpp"
#include "settings/category/subject_prefixes.hpp"

namespace VORNSDK {

// The kinds that are nothing but the Center's list of interpolations.
using CSubjectSettings = CCategorySettings;
using CSenderIPSettings = CCategorySettings;
using CFromSettings = CCategorySettings;
using CApxSubjectSettings = CCategorySettings;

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

    CSubjectSettings subject;
    CSenderIPSettings senderIp;
    CDomainSettings domain;
    CFromSettings from;
    CSubjectBodySettings subjectBody;
    CApxSubjectSettings apxSubject;
    CURLSettings url;
    CImageSettings image;
    CAttachmentSettings attachment;
    CSubjectPrefixes subjectPrefixes;
};

}  // namespace VORNSDK

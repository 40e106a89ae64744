#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kwb/mime/mime_entity.hpp"

namespace VORNSDK {

class CSettings;

// In UTF-8 and lower case, without its folders and without long runs of blanks.
struct FileName {
    std::string name;
    std::string extension;  // without the dot
};

// The file that a part's headers name, if any.
std::optional<FileName> GetAttachmentName(const kwb::CHeaderBlock& headers);
FileName GetEntryName(std::string_view entryName);

// The extension to judge a part by: its file's own when the Center takes an interest in that, else the one that the
// Center gives for its content type.
std::string EffectiveExtension(const kwb::MimeEntity& part, const std::string& extension, const CSettings& settings);

}  // namespace VORNSDK

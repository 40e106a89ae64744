/*
 * Derives the name and extension of attachments and archive entries. Names from part headers and
 * from archives arrive in different encodings, but both pass through CleanAttachmentName(), so
 * that later comparisons can rely on one form. EffectiveExtension() then chooses between the
 * extension found there and one mapped from the content type.
 */
#include "message/parse/file_name.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/wide.hpp"
#include "kwb/mime/encoded_words.hpp"
#include "kwb/text/key_value_list.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMaxBlanksInARow = 2;

FileName CleanAttachmentName(std::u16string_view wideName) {
    const std::string text = kwb::WideToUtf8(wideName);
    FileName file;
    size_t blanks = 0;
    for (const char c : kwb::Trim(text)) {
        blanks = kwb::IsBlank(c) ? blanks + 1 : 0;
        if (c == '/') {
            // Each slash drops what came before it, so "a/b/c.txt" ends as "c.txt".
            file.name.clear();
        } else if (blanks <= kMaxBlanksInARow) {
            // From the third blank in a row on, blanks are dropped, so a name padded with many of
            // them before its extension keeps two.
            file.name += kwb::ToLower(c);
        }
    }
    // Only the part behind the last dot counts: "a.tar.gz" gives "gz". A name without a dot, or
    // with one at its end, has an empty extension.
    if (const size_t dot = file.name.rfind('.'); dot != std::string::npos) file.extension = file.name.substr(dot + 1);
    return file;
}

std::optional<std::string> FindNameParameter(const kwb::CHeaderBlock& headers, std::string_view header) {
    const std::optional<std::string> value = headers.GetValue(header);
    if (!value) return std::nullopt;
    const kwb::CKeyValueList parameters(*value);
    auto name = parameters.GetString("filename");
    // "name" counts only when the same header has no "filename".
    return name ? name : parameters.GetString("name");
}

// An embedded object is often named after the site it came from, "logo@example.com", and is no program for that.
bool IsNamedAfterSite(const kwb::CHeaderBlock& headers, std::string_view extension) {
    return extension == "com" && headers.Has("Content-ID") && !headers.Has("Content-Disposition");
}

}  // namespace

std::optional<FileName> GetAttachmentName(const kwb::CHeaderBlock& headers) {
    // The order matters: Content-Type is asked only when Content-Disposition is absent or names no
    // file.
    for (const std::string_view header : {"Content-Disposition", "Content-Type"}) {
        if (const auto name = FindNameParameter(headers, header))
            return CleanAttachmentName(kwb::DecodeHeaderText(*name));
    }
    return std::nullopt;
}

// Reading each byte as one Latin-1 character brings the entry's name into the wide form that the
// cleaning takes.
FileName GetEntryName(std::string_view entryName) { return CleanAttachmentName(kwb::Latin1ToWide(entryName)); }

std::string EffectiveExtension(const kwb::MimeEntity& part, const std::string& extension, const CSettings& settings) {
    // Zips and messages count as of interest even without a group.
    const bool isOfInterest = extension == "zip" || extension == "eml" ||
                              (!extension.empty() && settings.Ext().threatLevels.GetExtensionGroup(extension) != 0);
    if (isOfInterest && !IsNamedAfterSite(part.headers, extension)) return extension;

    const std::string contentType = part.contentType.type + '/' + part.contentType.subtype;
    const auto& extensions = settings.Ext().analysis.contentTypes;
    const auto mapped = extensions.find(contentType);
    // A generic "application/octet-stream" tells nothing about the file, so a mapping for it is
    // ignored. Without a usable mapping the file's own extension stays, even a "com" that looked
    // like a site's name.
    return mapped != extensions.end() && contentType != "application/octet-stream" ? mapped->second : extension;
}

}  // namespace VORNSDK

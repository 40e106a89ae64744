#include "settings/common/url_files_mode.hpp"

#include "kwb/base/ascii.hpp"

namespace VORNSDK {

std::optional<UrlFilesMode> ParseUrlFilesMode(std::string_view text) {
    for (const UrlFilesMode mode : {UrlFilesMode::Delta, UrlFilesMode::Snapshot}) {
        if (kwb::EqualsNoCase(text, UrlFilesModeName(mode))) return mode;
    }
    return std::nullopt;
}

const char* UrlFilesModeName(UrlFilesMode mode) { return mode == UrlFilesMode::Delta ? "DELTA" : "SNAPSHOT"; }

}  // namespace VORNSDK

#pragma once

#include <optional>
#include <string_view>

namespace VORNSDK {

// How the lists of custom-category URLs are kept current.
enum class UrlFilesMode { Delta, Snapshot };

// "DELTA" or "SNAPSHOT", in any case.
std::optional<UrlFilesMode> ParseUrlFilesMode(std::string_view text);
const char* UrlFilesModeName(UrlFilesMode mode);

}  // namespace VORNSDK

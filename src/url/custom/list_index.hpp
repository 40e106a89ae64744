#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/common/url_files_mode.hpp"

// The index in which a server names the system-wide lists.
namespace VORNSDK {

// Our own record of the lists, which lies among their copies.
inline constexpr std::string_view kSavedIndexName = "sys_wide_cc.idx";

struct ListFileReference {
    std::string url;
    std::string name;  // Safe to use as a file name in the persistent folder.
    bool isDelta = false;
};

// What relative lines are appended to: the URL up to and including its last "/". Empty when it is no URL.
std::string GetUrlWithoutFileFromUrl(std::string_view url);

// The lists in the order in which they apply. Nothing when a line is unusable or, in delta mode, when the deltas are
// not numbered from 1 without a gap or a repeat.
std::optional<std::vector<ListFileReference>> ParseListIndex(std::span<const std::string> lines,
                                                             std::string_view baseUrl, UrlFilesMode mode);

}  // namespace VORNSDK

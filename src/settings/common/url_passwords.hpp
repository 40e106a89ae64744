#pragma once

#include <string>
#include <string_view>

namespace VORNSDK {

// A text of settings with stars for the password of each "scheme://user:password@host" in it. Any other colon or
// at sign is left alone.
std::string MaskPasswordsOfUrls(std::string_view settings);

}  // namespace VORNSDK

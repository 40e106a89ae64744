#include "kwb/http/http_url.hpp"

#include <algorithm>
#include <array>

namespace kwb::http {
namespace {

// In the order of Scheme's values.
constexpr std::array<std::string_view, 8> kSchemeNames = {"ftp",   "gopher", "http",   "https",
                                                          "socks", "file",   "mailto", "news"};

}  // namespace

void CHttpUrl::SetScheme(std::string_view name) {
    const auto known = std::ranges::find(kSchemeNames, name);
    const bool namesEndpoint = known != kSchemeNames.end() && name != "mailto";
    scheme = namesEndpoint ? static_cast<Scheme>(known - kSchemeNames.begin()) : Scheme::Unknown;
}

std::string_view CHttpUrl::GetSchemeName() const {
    const auto index = static_cast<size_t>(scheme);
    return index < kSchemeNames.size() ? kSchemeNames[index] : "unknown";
}

std::string CHttpUrl::ToString() const {
    std::string text(GetSchemeName());
    text.append("://").append(host);
    if (port != kDefaultHttpPort) text.append(":").append(std::to_string(port));
    return text.append(path);
}

}  // namespace kwb::http

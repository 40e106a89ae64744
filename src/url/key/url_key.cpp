#include "url/key/url_key.hpp"

#include <algorithm>

#include "kwb/base/numbers.hpp"
#include "kwb/net/url_parser.hpp"

namespace VORNSDK {
namespace {

constexpr int32_t kDefaultPort = kwb::CNewUrlParser::kDefaultPort;

std::string_view HostOf(std::string_view key) { return key.substr(0, key.find_first_of(":/")); }

}  // namespace

std::string FormatKey(const KeyVariant& variant) {
    std::string key;
    FormatKeyInto(key, variant);
    return key;
}

void FormatKeyInto(std::string& key, const KeyVariant& variant) {
    const std::string port = variant.port == kDefaultPort ? "" : ':' + std::to_string(variant.port);
    key.clear();
    key.reserve(variant.host.size() + port.size() + variant.path.size());
    key.append(variant.host).append(port).append(variant.path);
}

std::string_view GetKeyPath(std::string_view key) { return key.substr(std::min(key.find('/'), key.size())); }

std::string_view GetKeySubDomain(std::string_view key, int32_t suffixLabels) {
    if (suffixLabels <= 0) return {};
    std::string_view labels = HostOf(key);
    for (int32_t toDrop = suffixLabels; toDrop >= 0; --toDrop) {
        const size_t dot = labels.rfind('.');
        if (dot == std::string_view::npos) return {};
        labels = labels.substr(0, dot);
    }
    return labels;
}

int32_t GetKeyPort(std::string_view key) {
    const std::string_view rest = key.substr(HostOf(key).size());
    return rest.starts_with(':') ? kwb::ParseInt32(rest.substr(1)) : kDefaultPort;
}

}  // namespace VORNSDK

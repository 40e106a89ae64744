#include "settings/common/url_passwords.hpp"

#include <algorithm>

#include "kwb/net/url_masking.hpp"

namespace VORNSDK {

std::string MaskPasswordsOfUrls(std::string_view settings) {
    constexpr std::string_view kAfterScheme = "://";
    std::string masked(settings);
    for (size_t mark = settings.find(kAfterScheme); mark != settings.npos;) {
        const size_t begin = mark + kAfterScheme.size();
        const size_t length = std::min(settings.find_first_of("/\r\n", begin), settings.size()) - begin;
        masked.replace(begin, length, kwb::MaskUrlPasswords(settings.substr(begin, length)));
        mark = settings.find(kAfterScheme, begin);
    }
    return masked;
}

}  // namespace VORNSDK

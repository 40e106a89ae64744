#include "kwb/net/url_masking.hpp"

#include <algorithm>

#include "kwb/net/url_normalization.hpp"

namespace kwb {

std::string MaskUrlPasswords(std::string_view text) {
    std::string masked(text);
    auto password = masked.end();
    for (auto c = masked.begin(); c != masked.end(); ++c) {
        if (IsUrlSlash(*c)) {
            password = masked.end();
        } else if (*c == ':' && password == masked.end()) {
            password = c + 1;
        } else if (*c == '@' && password != masked.end()) {
            std::fill(password, c, '*');
            password = c;
        }
    }
    return masked;
}

}  // namespace kwb

#include "kwb/platform/system_error.hpp"

#include <cstring>

namespace kwb {

std::string SystemErrorText(int error) {
    // Unlike strerror_r, this does not follow the host's locale.
    if (const char* text = strerrordesc_np(error)) return text;
    return "API Error (" + std::to_string(error) + ")";
}

}  // namespace kwb

#include "kwb/base/rc4.hpp"

#include <nettle/arcfour.h>

namespace kwb {

std::string ApplyRC4(std::span<const uint8_t> key, std::string_view data) {
    arcfour_ctx state;
    arcfour_set_key(&state, key.size(), key.data());
    std::string result(data.size(), '\0');
    arcfour_crypt(&state, data.size(), reinterpret_cast<uint8_t*>(result.data()),
                  reinterpret_cast<const uint8_t*>(data.data()));
    return result;
}

}  // namespace kwb

#include "kwb/base/rc4.hpp"

#include <nettle/arcfour.h>

namespace kwb {

CRC4::CRC4(std::span<const uint8_t> key) : state_(std::make_unique<arcfour_ctx>()) {
    arcfour_set_key(state_.get(), key.size(), key.data());
}

CRC4::~CRC4() = default;

std::string CRC4::Apply(std::string_view data) {
    std::string result(data.size(), '\0');
    arcfour_crypt(state_.get(), data.size(), reinterpret_cast<uint8_t*>(result.data()),
                  reinterpret_cast<const uint8_t*>(data.data()));
    return result;
}

}  // namespace kwb

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct arcfour_ctx;

namespace kwb {

// One RC4 key stream, for data that arrives in pieces. Enciphering and deciphering are the same.
class CRC4 {
public:
    // `key` has 1 to 256 bytes.
    explicit CRC4(std::span<const uint8_t> key);
    ~CRC4();

    std::string Apply(std::string_view data);

private:
    std::unique_ptr<arcfour_ctx> state_;
};

// The same for one buffer.
inline std::string ApplyRC4(std::span<const uint8_t> key, std::string_view data) { return CRC4(key).Apply(data); }

}  // namespace kwb

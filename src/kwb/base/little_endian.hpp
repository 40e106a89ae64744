#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// The caller has checked that the bytes are there.
template <class T>
T ReadLittleEndian(std::string_view bytes, size_t offset) {
    uint64_t value = 0;
    for (size_t i = sizeof(T); i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return static_cast<T>(value);
}

template <class T>
void AppendLittleEndian(std::string& bytes, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<char>(value >> 8 * i));
}

}  // namespace kwb

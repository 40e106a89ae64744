#pragma once

#include <cstdint>
#include <string>

namespace test {

// A file of the anti-spam cache with one fresh record for each of the values "v0", "v1", ...
inline std::string SpamCacheFileOf(size_t records) {
    const auto int32 = [](uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    };
    std::string file = int32(25) + int32(static_cast<uint32_t>(records));
    for (size_t record = 0; record < records; ++record) {
        const std::string value = "v" + std::to_string(record);
        file += "B-" + value + "\nref\n" + int32(3) + int32(0) + int32(0) + int32(0) + int32(0x7FFFFFFF) + int32(0) +
                int32(1) + value + "\n";
    }
    return file;
}

}  // namespace test

#pragma once

#include <string>
#include <string_view>

namespace kwb::http {

// XORs the data with the repeating key, which a second call undoes. It keeps a file from being read or edited in
// passing and is no encryption. An empty key changes nothing.
[[nodiscard]] inline std::string ScrambleXor(std::string data, std::string_view key) {
    if (key.empty()) return data;
    size_t position = 0;
    for (char& byte : data) {
        byte ^= key[position];
        if (++position == key.size()) position = 0;
    }
    return data;
}

}  // namespace kwb::http

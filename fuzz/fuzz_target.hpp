#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Each fuzzer defines this. An input may be refused with the error that the code under test documents; anything else
// that escapes is a find.
void Fuzz(std::string_view input);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz({reinterpret_cast<const char*>(data), size});
    return 0;
}

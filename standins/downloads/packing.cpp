#include "standins/downloads/packing.hpp"

namespace standin {

std::string Scramble(std::string content, std::string_view key) {
    for (size_t i = 0; i < content.size(); ++i) content[i] ^= key[i % key.size()];
    return content;
}

}  // namespace standin

#include "kwb/base/random.hpp"

#include <random>

namespace kwb {

uint32_t RandomNumber() {
    thread_local std::mt19937 generator{std::random_device()()};
    return generator();
}

}  // namespace kwb

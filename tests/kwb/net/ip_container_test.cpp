#include "kwb/net/ip_container.hpp"

#include <gtest/gtest.h>

#include <random>

namespace kwb {
namespace {

TEST(IPContainer, IsFilledBeforeCompressAndReadAfter) {
    CIPContainer container;
    container.Insert({0x0A000000, 0xFF00FF00}, 5);  // acts as /8
    EXPECT_EQ(container.Find(0x0A010203), 0u);
    container.Compress();
    container.Insert({0x0A010000, 0xFFFF0000}, 7);
    container.Compress();
    EXPECT_EQ(container.Find(0x0A010203), 5u);
    EXPECT_EQ(container.Find(0x0B000001), 0u);
}

// Keyed by mask and network, so the longest prefix comes last.
using Networks = std::map<std::pair<uint32_t, uint32_t>, uint32_t>;

uint32_t BruteForceFind(const Networks& networks, uint32_t address) {
    uint32_t best = 0;
    for (const auto& [key, value] : networks) {
        if (value != 0 && (address & key.first) == key.second) best = value;
    }
    return best;
}

TEST(IPContainer, AgreesWithBruteForceAtEveryNetworkEdge) {
    std::mt19937 generator(1);
    const auto random = [&] { return static_cast<uint32_t>(generator()); };
    for (int round = 0; round < 200; ++round) {
        // Few distinct addresses make networks nest, touch and repeat, also at both ends of the address space.
        const uint32_t near = random();
        const uint32_t addresses[] = {0, ~0u, near, near + 1, near ^ 0x100, random()};
        Networks networks;
        CIPContainer container;
        for (int i = 0; i < round % 60; ++i) {
            const uint32_t address = addresses[random() % std::size(addresses)];
            const auto mask = static_cast<uint32_t>(0xFFFFFFFF00000000 >> random() % 33);
            const uint32_t value = random() % 4;
            networks[{mask, address & mask}] = value;
            container.Insert({address, mask}, value);
        }
        container.Compress();
        for (const auto& [key, value] : networks) {
            const uint32_t first = key.second;
            const uint32_t last = first | ~key.first;
            for (const uint32_t probe : {first - 1, first, last, last + 1}) {
                ASSERT_EQ(container.Find(probe), BruteForceFind(networks, probe)) << round << ": " << probe;
            }
        }
    }
}

}  // namespace
}  // namespace kwb

#include "kwb/net/ip_address.hpp"

#include <gmock/gmock.h>

namespace kwb {
namespace {

TEST(IPAddress, NormalizesEveryNotation) {
    const struct {
        const char* text;
        std::optional<std::string> normal;
    } cases[] = {
        {"192.168.001.010", "192.168.1.10"},
        {"255.255.255.255", "255.255.255.255"},
        {"3232235777", "192.168.1.1"},
        {"0x7f.1", "127.0.0.1"},
        {"010.1", "8.0.0.1"},
        {"0300.0250.0.0401", {}},
        {" 258", "2.1.0.0"},
        {"-2", "254.255.255.255"},
        {"4294967295", "255.255.255.127"},
        {"::ffff:10.0.0.010", "10.0.0.10"},
        {"64:ff9b::1.2.3.4", "1.2.3.4"},
        {"2001:DB8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
        {"::", "0000:0000:0000:0000:0000:0000:0000:0000"},
        {"1::2::3", {}},
        {"x:1.2.3.4", {}},
        {"1.2.3.256", {}},
        {"1.2.3.4.", {}},
        {"1.2.-3.4", {}},
        {"example.com", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeIPAddress(c.text), c.normal) << c.text;
}

TEST(IPAddress, WritesIPv6Compressed) {
    EXPECT_EQ(InetNtop(InetPton(AddressFamily::IPv6, "2001:0DB8:0:0:1:0:0:1").value()), "2001:db8::1:0:0:1");
    EXPECT_FALSE(InetPton(AddressFamily::IPv6, "1.2.3.4"));
    EXPECT_FALSE(InetPton(AddressFamily::IPv4, "1.2.3"));
}

TEST(IPAddress, CutsIPv6ToItsNetworks) {
    const uint32_t lengths[] = {0, 48, 61, 4000000000};
    std::vector<std::string> networks;
    AddIPv6Prefixes("10.0.0.1", lengths, networks);
    AddIPv6Prefixes("2001:db8:1234:567f::1", lengths, networks);
    EXPECT_THAT(networks, testing::ElementsAre(
                              "0000:0000:0000:0000:0000:0000:0000:0000", "2001:0db8:1234:0000:0000:0000:0000:0000",
                              "2001:0db8:1234:5678:0000:0000:0000:0000", "2001:0db8:1234:567f:0000:0000:0000:0001"));
}

}  // namespace
}  // namespace kwb

#include "kwb/net/resolver.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>

#include <cstring>

#include "kwb/base/exceptions.hpp"

namespace kwb {
namespace {

using testing::ElementsAre;

// Writes behind the record rather than through its pointer, leaves the name unterminated and claims too much.
int32_t CarelessResolver(const char*, HostRecord* record, int32_t maxAddresses) {
    std::memset(record->name, 'n', sizeof record->name);
    std::fill_n(reinterpret_cast<uint32_t*>(record + 1), maxAddresses, htonl(0x0A000001));
    return 1'000'000;
}

TEST(Resolver, TheDefaultGivesEachAddressOnce) {
    const auto host = ResolveHost(ResolveHostIPv4, "127.0.0.1", 8);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->name, "127.0.0.1");
    EXPECT_THAT(host->addresses, ElementsAre(htonl(INADDR_LOOPBACK)));
}

TEST(Resolver, AHostsResolverIsNotTrusted) {
    const auto host = ResolveHost(CarelessResolver, "any", 2);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->name.size(), 1024u);
    EXPECT_THAT(host->addresses, ElementsAre(htonl(0x0A000001), htonl(0x0A000001)));
}

TEST(Resolver, LocalAddressesComeFromTheProcessWideResolver) {
    SetHostResolver(CarelessResolver);
    EXPECT_EQ(GetLocalIPAddresses(), std::vector<std::string>(512, "10.0.0.1"));
    const HostResolverFunction failing[] = {nullptr, [](const char*, HostRecord*, int32_t) { return 0; },
                                            [](const char*, HostRecord*, int32_t) { return -1; }};
    for (const HostResolverFunction resolver : failing) {
        SetHostResolver(resolver);
        EXPECT_THROW(GetLocalIPAddresses(), KWBSocketExcep);
    }
    SetHostResolver(ResolveHostIPv4);
}

}  // namespace
}  // namespace kwb

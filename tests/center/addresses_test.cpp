/*
 * Checks where the address of a centre comes from: the host's resolver callback, the proxy, or a
 * DNS query sent over HTTP. The first tests run over both transports and look at which centre a
 * request reached. The DnsOverHttp tests follow an answer from the proxy to the trace, and then
 * parse replies directly. Time passes only as kwb::Clock is advanced, so lifetimes of many minutes
 * are tested at once.
 */
#include <arpa/inet.h>

#include "tests/center/fixtures.hpp"
#include "tests/support/trace_reader.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

// Knows c2 to c5 as 127.0.0.2 to 127.0.0.5. For c1 it claims more addresses than were asked for.
int32_t ResolveAllButTheFirst(const char* hostName, kwb::HostRecord* record, int32_t) {
    const uint32_t number = hostName[1] - '0';
    record->addresses[0] = htonl(0x7F000000 + number);
    return number == 1 ? 2 : 1;
}

std::string ThroughProxy(uint16_t port) {
    return "ServerAddress=c%d;ProxyAccess=1;ProxyServerAddress=127.0.0.1;ProxyPort=" + std::to_string(port);
}

class Addresses : public OnBothTransports {};

INSTANTIATE_TEST_SUITE_P(, Addresses, Addresses::Values(), Addresses::Name);

TEST_P(Addresses, ComeFromTheHostsResolver) {
    Center center({.centres = 5});
    CenterLink link(center, With("ServerAddress=c%d"));
    link.broker.SetResolveHostCallback(ResolveAllButTheFirst);
    CSession unresolved(link.broker, {.hostName = "c1"}, link.settings);
    EXPECT_EQ(Outcome([&] { unresolved.ReportIP("x"); }), "comm 200 Can't resolve host c1");
    EXPECT_EQ(unresolved.GetLastCommStatus(), CommStatus::Down);

    // With c1 unresolved, the background work goes on to c2 and sends its single request there.
    DoBackgroundActivity(link);
    ASSERT_EQ(center.Requests().size(), 1U);
    EXPECT_EQ(center.Requests()[0].centre, 2);
    EXPECT_THAT(center.Requests()[0].host, testing::StartsWith("c2"));
}

// No resolver is set here. The session knows only the name c1, and the request line carries it in
// an absolute URL for the proxy to resolve.
TEST_P(Addresses, AreLeftToTheProxy) {
    Center proxyAndCenter;
    CenterLink link(proxyAndCenter, With(ThroughProxy(proxyAndCenter.Port())));
    CSession unresolved(link.broker, {.hostName = "c1"}, link.settings);
    EXPECT_EQ(unresolved.Ping(), CommStatus::Up);
    EXPECT_THAT(proxyAndCenter.Requests().at(0).target, testing::StartsWith("http://c1"));
}

TEST(DnsOverHttp, IsAskedThroughTheProxyWhenTheFirstNameFailsAndAgainOnceItsAnswerIsStale) {
    std::mutex mutex;
    std::vector<std::string> queries;
    const standin::LoopbackServer proxy([&](const standin::HttpRequest& request) -> standin::HttpResponse {
        // Only the DNS queries are GET requests. Refusing the rest keeps any login through this
        // proxy from succeeding.
        if (request.method != "GET") return {.status = 503};
        // The handler runs on the server's side while the test drives the link, so the list needs
        // a lock.
        const std::lock_guard lock(mutex);
        queries.push_back(request.target.substr(request.target.find(".invalid")));
        if (queries.size() == 2) return {.status = 500};
        // The last number of the address is the count of queries so far, which shows which answer
        // is in use.
        return {.body = "domain: c1,0,192.0.2." + std::to_string(queries.size()) + ",300\r\n"};
    });
    Center center;
    CenterLink link(center, ThroughProxy(proxy.Port()));
    link.broker.SetResolveHostCallback(ResolveAllButTheFirst);
    const auto traceAfter = [&](std::chrono::seconds pause) {
        kwb::Clock::Advance(pause);
        test::TraceReader trace;
        DoBackgroundActivity(link);
        return trace.Text();
    };

    EXPECT_THAT(traceAfter(0s), testing::AllOf(HasSubstr("c1 [192.0.2.1]"), HasSubstr("c2 [127.0.0.2]")));
    EXPECT_THAT(traceAfter(100s), HasSubstr("c1 [192.0.2.1]"));
    // One query names all five hosts although only c1 failed, and 100 seconds later its answer,
    // good for 300, is still used.
    EXPECT_THAT(queries, ElementsAre(".invalid/httpdns?domains=c1,c2,c3,c4,c5"));
    // 300 seconds have now passed and the second query gets status 500. The old address stays, and
    // the next pass asks again at once, which gives 192.0.2.3.
    EXPECT_THAT(traceAfter(200s), HasSubstr("c1 [192.0.2.1]")) << "a failed query changes nothing";
    EXPECT_THAT(traceAfter(0s), HasSubstr("c1 [192.0.2.3]"));
}

TEST(DnsOverHttp, ReadsAnAnswerAsLongAsADnsAnswerAndNoLonger) {
    const std::string line = "domain: c1,0,192.0.2.1,300\r\n";
    const struct {
        size_t size;
        bool read;
    } cases[] = {{64 << 10, true}, {(64 << 10) + 1, false}};  // what a DNS answer can hold
    for (const auto& c : cases) {
        const standin::LoopbackServer proxy([&](const standin::HttpRequest& request) -> standin::HttpResponse {
            if (request.method != "GET") return {.status = 503};
            // The usable line stands first and padding follows, so only the total size can keep it
            // from being read: 65536 bytes pass, 65537 do not.
            return {.body = line + std::string(c.size - line.size(), 'x')};
        });
        Center center;
        CenterLink link(center, ThroughProxy(proxy.Port()));
        link.broker.SetResolveHostCallback(ResolveAllButTheFirst);
        test::TraceReader trace;
        DoBackgroundActivity(link);
        EXPECT_EQ(trace.Text().find("c1 [192.0.2.1]") != std::string::npos, c.read) << c.size;
    }
}

// For a, the first line has a failing status, the second is taken despite its spaces and missing
// lifetime, and the third comes too late to change the address. Its 500 seconds still limit the
// whole reply, while the 1 on the two unusable lines does not.
TEST(DnsOverHttp, TakesTheFirstUsableLineOfEachName) {
    CDnsOverHttp dns;
    dns.ParseReply(
        "domain: a,1,192.0.2.9,1\r\n"
        "Domains: a , ok , 192.0.2.1 \r\n"
        "domain: a,0,192.0.2.2,500\r\n"
        "domain: b,0\r\n"
        "host: c,0,192.0.2.3,1\r\n");
    EXPECT_EQ(dns.Find("a"), "192.0.2.1");
    // Names are compared with regard to case, b has no address, and a line starting with host is
    // not read.
    for (const char* unknown : {"A", "b", "c"}) EXPECT_EQ(dns.Find(unknown), std::nullopt) << unknown;
    kwb::Clock::Advance(400s);
    EXPECT_TRUE(dns.IsFresh());
    kwb::Clock::Advance(100s);
    EXPECT_FALSE(dns.IsFresh());

    // Each reply replaces the one before, even when nothing in it can be read. Without a lifetime
    // of its own it counts as fresh for less than 999 seconds.
    dns.ParseReply("<html>");
    EXPECT_EQ(dns.Find("a"), std::nullopt);
    kwb::Clock::Advance(900s);
    EXPECT_TRUE(dns.IsFresh());
    kwb::Clock::Advance(99s);
    EXPECT_FALSE(dns.IsFresh());

    dns.ParseReply("domain: a,0,192.0.2.1,86400\r\n");
    kwb::Clock::Advance(998s);
    EXPECT_TRUE(dns.IsFresh());
    kwb::Clock::Advance(1s);
    EXPECT_FALSE(dns.IsFresh()) << "a day to live is cut to 999 seconds";
}

}  // namespace
}  // namespace VORNSDK

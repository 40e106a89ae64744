/*
 * Sends an engine a known amount of traffic and checks that its counters agree however they are
 * read: through the C interface, from the statistics server over UDP, or in the report to the
 * Center. SendMessages and SendUrls produce the traffic from which the expected numbers follow.
 * Ask exchanges one datagram with the server, and Walk repeats that to list values one by one.
 * Other tests cover the server's start and end, sockets that cannot be opened, a missing session
 * and a root node supplied by the host.
 */
#include <array>
#include <atomic>
#include <cstring>
#include <regex>

#include "kwb/net/ip_address.hpp"
#include "kwb/net/socket.hpp"
#include "standins/center/url_categories.hpp"
#include "tests/e2e/support/message_fixture.hpp"
#include "vornsdk/mib.hpp"

namespace test {
namespace {

using namespace VORNSDK;
using standin::Op;
using testing::ContainsRegex;
using testing::HasSubstr;

constexpr char kLoopback[] = "127.0.0.1";

// No port is given, so the system picks a free one, which can be read from the local address.
kwb::KWBSocket OpenUdpSocket() {
    kwb::KWBSocket socket;
    socket.Create({.type = kwb::SocketType::Datagram, .address = kLoopback});
    return socket;
}

class Statistics : public MessageFixture {
protected:
    std::string ServerKeys() const { return ServerKeys(std::to_string(server_.port)); }
    // The port is text so that a test can also pass one out of range, such as 65537.
    static std::string ServerKeys(const std::string& port) {
        return std::string("StatServerDisabled=0;StatsServerBindingAddress=") + kLoopback + ";StatServerPort=" + port;
    }

    void Send(std::string_view request) { client_.SendTo(request, server_); }

    // Empty when no reply comes.
    std::string Ask(std::string_view request, std::chrono::milliseconds patience = kPatience) {
        Send(request);
        std::array<char, 65536> buffer;
        client_.SetRecvTimeout(patience);
        // Replies are not matched to requests here: the next datagram to arrive is taken as the
        // answer, so a test must not leave an earlier reply unread.
        const auto reply = client_.RecvFrom(buffer);
        return {buffer.data(), reply ? reply->size : 0};
    }

    // The values that "getnext" finds from `oid` on, a line each.
    std::string Walk(std::string oid) {
        const std::regex found("resp: 1\nop: 2,0, ,([0-9.]+),[a-z]+,([0-9]+)\nend-of-mib\n");
        std::string values;
        for (std::smatch fields;;) {
            const std::string reply = Ask("req: 1\nop: 2,getnext," + oid + "\n");
            // Any other reply ends the walk, be it "not found", silence or a value that is not a
            // plain number.
            if (!std::regex_match(reply, fields, found)) return values;
            values += fields.str(2) + "\n";
            // The match points into the reply, so both fields have to be copied before the reply
            // goes out of scope. The OID just found is where the next request starts.
            oid = fields.str(1);
        }
    }

    // Three messages, of which the cache knows one, and a false-positive report.
    void SendMessages(ZSDKMain* engine) {
        Known().Set(standin::Feature::Subject, "cheap pills", {.spamClass = 4});
        // The first "Cheap pills" and "Lunch" go to the Center and the second "Cheap pills" is
        // answered from the cache: three requests, two of them to the Center, two confirmed and
        // one unknown.
        for (const char* subject : {"Cheap pills", "Cheap pills", "Lunch"}) {
            EXPECT_TRUE(Classify(engine, "From: ann@example.org\r\n" + MailAbout(subject)));
        }
        ZSDKMain_ReportFP(engine, Mail(engine, MailAbout("Cheap pills")), 0);
    }

    // Seven URLs on two sites.
    void SendUrls(ZSDKMain* engine) {
        for (const std::string site : {"a.com", "b.com"}) {
            center.Service<standin::UrlCategories>().Set({.key = site, .categories = {3}});
        }
        // The first URL of each site goes to the Center and the other five are cache hits: 7
        // requests, 2 to the Center, 5 hits.
        for (const char* url : {"a.com", "b.com", "a.com", "a.com", "b.com", "a.com", "b.com"}) {
            EXPECT_TRUE(UrlCat(ZSDKMain_ClassifyUrl(engine, url)));
        }
    }

private:
    kwb::KWBSocket client_ = OpenUdpSocket();
    // The temporary socket serves only to find a free port for the server. The client's socket is
    // already open by then, so the two cannot get the same port.
    const kwb::SocketAddress server_ = OpenUdpSocket().GetLocalAddress();
};

TEST_F(Statistics, DumpWalkAndHostQueryAgreeWithTheTrafficAlsoAfterBadDatagrams) {
    CenterSends("X-OutboundSpam-Enabled", "1");
    const Engine engine = Start(ServerKeys() + ";WebSecZeroLatencyMode=0;OSSpamThreshold1=2");
    SendMessages(engine);
    SendUrls(engine);
    for (const char* address : {"192.0.2.1", "192.0.2.2"}) EXPECT_NE(Take(ZSDKMain_ClassifyIP(engine, address)), kNull);
    // The third address meets the scripted 503. It counts as an IP request and as a communication
    // error, but not as an IP error.
    center.Script({.op = Op::ClassifyIP, .httpStatus = 503});
    EXPECT_EQ(Take(ZSDKMain_ClassifyIP(engine, "192.0.2.3")), kNull);
    const std::pair<const char*, int32_t> expected[] = {
        {"VornTotalClassifyMessageRequests", 3},
        {"VornTotalClassifyMessageCenterRequests", 2},
        {"VornTotalConfirmed", 2},
        {"VornTotalUnknown", 1},
        {"VornTotalReportFPRequests", 1},
        {"OutBoundSenderIdCacheSize", 1},
        {"OutBoundTotalSpamThresholdCrossed", 1},
        {"WebSecTotalClassifyUrlRequests", 7},
        {"WebSecTotalClassifyUrlCenterRequests", 2},
        {"WebSecCacheTotalHits", 5},
        {"IpRepTotalClassifyIpRequests", 3},
        {"IpRepTotalClassifyIpErrors", 0},  // A communication error is counted apart.
        {"IpRepTotalClassifyIpCurrRequests", 0},
        {"TotalCenterRequests", 7},
        {"TotalCommErrors", 1},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Counter(engine, name), value) << name;
    EXPECT_EQ(Counter(engine, "NoSuchCounter"), kNoCounter);
    EXPECT_EQ(Counter(engine, nullptr), kNoCounter);

    // A reply to either of the first two would be taken for the third's.
    Send("");
    // Six letters and 1019 blanks make 1025 bytes, one more than the request below, which is still
    // answered.
    Send("getall" + std::string(1019, ' '));
    std::string longest = "req: 9\nop: 1,getnext,1.3.6.1.4.1.32473.6..1\n\n";
    // The blank line ends the request proper, and the filler after it must not show in the reply.
    // The doubled dot makes the OID invalid, which is answered with "not found".
    longest.resize(1024, 'x');
    EXPECT_EQ(Ask(longest), "resp: 9\nop: 1,2,not found\nend-of-mib\n");

    const std::string dump = Ask("getall");
    for (const auto& [name, value] : expected) {
        // The line breaks on both sides force a match of the whole line, so 2 is not found in 25,
        // nor a name inside a longer one. The one put before the dump serves its first line.
        EXPECT_THAT("\n" + dump, HasSubstr("\n" + std::string(name) + "," + std::to_string(value) + "\n"));
    }
    // The uptime does not stand still, so the comparison starts behind it.
    const std::string rest = dump.substr(dump.find('\n', dump.find("uptime,")) + 1);
    // The expression removes everything up to the last comma of each line, leaving the bare values
    // that Walk collects. The closing line has no comma and stays, so it is added to the walk as
    // well.
    EXPECT_EQ(Walk("1.3.6.1.4.1.32473.6.1.150") + "end-of-mib\n", std::regex_replace(rest, std::regex(".*,"), ""));
}

TEST_F(Statistics, ShortFormsReadTheUrlCounters) {
    const Engine engine = Start("WebSecZeroLatencyMode=0");
    SendUrls(engine);
    // A plain pointer, as the test closes the view itself and then reads through it once more.
    ZSDKWebSecStats* const stats = ZSDKMain_GetWebSecStats(engine);
    EXPECT_EQ(ZSDKWebSecStats_GetTotalClassifyUrlRequests(stats), 7);
    EXPECT_EQ(ZSDKWebSecStats_GetTotalClassifyUrlCenterRequests(stats), 2);
    EXPECT_EQ(ZSDKWebSecStats_GetCacheSize(stats), 2);
    EXPECT_EQ(ZSDKWebSecStats_GetCacheTotalHits(stats), 5);
    EXPECT_EQ(ZSDKWebSecStats_GetCacheTotalMisses(stats), 2);
    EXPECT_EQ(ZSDKWebSecStats_GetCenterRequestsQueueSize(stats), 0);
    EXPECT_EQ(ZSDKWebSecStats_Close(stats), 0);
    EXPECT_EQ(ZSDKWebSecStats_GetCacheSize(stats), 2) << "the view is the engine, which stays open";
}

TEST_F(Statistics, ServiceThreadStartsTheServerAndClosingTheEngineEndsIt) {
    const size_t threads = ThreadCount();
    Engine engine = StartWithBackground(ServerKeys());
    // Requests sent before the server is up get no reply, so each try waits only briefly. A late
    // reply to an earlier try reads the same and does no harm.
    EXPECT_TRUE(Eventually([&] { return Ask("req: 4", std::chrono::milliseconds(50)) == "resp: 4\nend-of-mib\n"; }));
    engine.Reset();
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }));
}

TEST_F(Statistics, CountersAreThereWhenTheSocketCannotBeOpened) {
    // Static because the log callback is a plain function pointer and cannot capture anything.
    static std::atomic<bool> refusedPath;
    // Holds its port until the test ends, so that the last case finds it taken.
    const kwb::KWBSocket occupant = OpenUdpSocket();
    const struct {
        std::string keys;
        bool isPath;
    } cases[] = {{"StatServerDisabled=0", true},
                 {ServerKeys("65537"), false},
                 {ServerKeys(std::to_string(occupant.GetLocalAddress().port)), false}};
    for (const auto& c : cases) {
        refusedPath = false;
        const Engine engine = Start(c.keys);
        // Set after the start and removed after the counter is read, so the first case also shows
        // that the socket is tried no earlier than that.
        ZSDKMain_SetLogCallBack(engine, [](int32_t level, const char* text) {
            if (level == ZSDK_LOG_ERROR && std::strstr(text, "Can't init unix Socket")) refusedPath = true;
        });
        EXPECT_EQ(Counter(engine, "IpRepTotalClassifyIpRequests"), 0) << c.keys;
        ZSDKMain_SetLogCallBack(engine, nullptr);
        EXPECT_EQ(refusedPath, c.isPath) << c.keys;
    }
}

TEST_F(Statistics, NeedASession) {
    center.Stop(1);
    const Engine engine = Start();
    EXPECT_EQ(Counter(engine, "uptime"), kNoCounter);
    EXPECT_EQ(ZSDKException_GetType(), ZSDK_ERROR_TYPE_COMM);
    // The size cannot express a failure: it reads 0, and only the error record tells this from an
    // empty cache.
    EXPECT_EQ(ZSDKWebSecStats_GetCacheSize(ZSDKMain_GetWebSecStats(engine)), 0);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_COMM, 201));
}

TEST_F(Statistics, HostsOwnRootIsServedAndReported) {
    const CPtr<CSnmpRootNode> root = new CSnmpRootNode(*OidFromText("1.3.9"));
    // The OID is relative to the root, so the value is found at 1.3.9.2.1.
    root->_AddNode(*OidFromText("2.1"),
                   new CSnmpScalarNode("pid", SnmpType::Integer, new CSnmpBindScalarFunction(+[] { return 4711; })));
    const Engine engine = Start(ServerKeys());
    Take(ZSDKMain_ClassifyIP(engine, "192.0.2.1"));
    // A null root leaves the engine's own counters in place, as the next line shows.
    ZSDKMain_AddMib(engine, nullptr);
    EXPECT_GE(Counter(engine, "uptime"), 0);

    ZSDKMain_AddMib(engine, root.Get());
    EXPECT_EQ(Counter(engine, "uptime"), kNoCounter);
    // The engine's counters now hang below the host's root, while looking up a counter by its name
    // in the engine finds nothing.
    EXPECT_EQ(root->Get(*OidFromText("1.3.9.1.1.1")).value().name, "TotalCenterRequests");
    EXPECT_EQ(Ask("req: 1\nop: 1,get,1.3.9.1.1.1\nop: 2,get,1.3.9.2.1\nop: 3,getnext,1.3.9.1.1.1.0"),
              "resp: 1\nop: 1,0, ,1.3.9.1.1.1,counter,1\nop: 2,0, ,1.3.9.2.1,integer,4711\nop: 3,2,not found\n"
              "end-of-mib\n");

    ZSDKMain_ReportStatisticCounters(engine);
    // The second column carries the host's 4711; without a host's root it is 0, as in the next
    // test.
    EXPECT_THAT(center.Requests(Op::Report2Center).at(0).fields.at("firstText"), testing::StartsWith("1: 0,4711,1,0,"));
}

TEST_F(Statistics, ReportOnDemandHasSixtyFourColumnsAndMarksOnlyTheFirst) {
    const Engine engine = Start("InstanceId=gateway-0123");
    Take(ZSDKMain_ClassifyIP(engine, "192.0.2.1"));
    ZSDKMain_ReportStatisticCounters(engine);
    ZSDKMain_ReportStatisticCounters(engine);

    const std::vector<standin::Request> reports = center.Requests(Op::Report2Center);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].fields.at("kind"), "200");
    // The instance name is cut to ten characters, and the digit before it is 1 in the first report
    // only.
    EXPECT_EQ(reports[0].fields.at("secondText"), "1.gateway-01");
    EXPECT_EQ(reports[1].fields.at("secondText"), "0.gateway-01");
    // Each row has 64 columns: 5 + 59 in the first, 1 + 63 in rows 2 to 6, and 2 + 62 in the last.
    EXPECT_THAT(reports[1].fields.at("firstText"),
                ContainsRegex("^1: [0-9]+,0,1,0,[0-9]+(,0){59}\n([2-6]: [0-9]+(,[0-9]+){63}\n)+7: 1,1(,0){62}\n$"));
}

TEST_F(Statistics, NothingIsReportedToACenterThatWantsNone) {
    CenterSends("X-ReportCountersEnabled", "0");
    const Engine engine = Start();
    ZSDKMain_ReportStatisticCounters(engine);
    // The one login proves that there was a session, so the missing report is due to the Center's
    // setting.
    EXPECT_EQ(center.Count(Op::Auth), 1u);
    EXPECT_EQ(center.Count(Op::Report2Center), 0u);
}

}  // namespace
}  // namespace test

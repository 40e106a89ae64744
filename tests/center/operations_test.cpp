#include <zlib.h>

#include "kwb/platform/clock.hpp"
#include "standins/center/cache_sync.hpp"
#include "standins/center/ip_reputation.hpp"
#include "tests/center/fixtures.hpp"

namespace VORNSDK {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

// `size` has to be the length of the unpacked data, because everything is inflated in one call:
// with less room the stream would not reach its end and the check would fail. `packed` is taken by
// value since zlib wants a pointer to non-const input.
std::string Gunzip(std::string packed, size_t size) {
    std::string bytes(size, '\0');
    // The members not named here become zero, which makes zlib use its default allocator.
    z_stream stream{.next_in = reinterpret_cast<Bytef*>(packed.data()),
                    .avail_in = static_cast<uInt>(packed.size()),
                    .next_out = reinterpret_cast<Bytef*>(bytes.data()),
                    .avail_out = static_cast<uInt>(size)};
    // 31 is 15 + 16: the largest window, and a gzip wrapper instead of a zlib one.
    inflateInit2(&stream, 31);
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    inflateEnd(&stream);
    return bytes;
}

class Operations : public OnBothTransports {
protected:
    // Needs at least one recorded request of that operation, as back() on an empty list is
    // undefined.
    standin::Request Last(Op op) const { return center.Requests(op).back(); }

    Center center;
    // Declared after the centre and so destroyed before it.
    CenterLink link{center, With("HttpConnPoolIdleTime=600000")};
};

INSTANTIATE_TEST_SUITE_P(, Operations, Operations::Values(), Operations::Name);

TEST_P(Operations, LoginInstallsTicketExpiryAndSettings) {
    center.Service<standin::Login>().SetTicketLifetime(3600);
    // The expiry is worked out somewhere between this reading and the one at the end, so it is
    // checked against a range. If the second changes during login, the value may be before + 3601,
    // which still passes.
    const int64_t before = kwb::Clock::UnixSeconds();
    const CPtr<CSession> session = link.broker.GetSession();

    const standin::Request login = Last(Op::Auth);
    // Ticket and settings are fetched in a single request, which itself carries no ticket yet.
    EXPECT_THAT(login.ops, ElementsAre(Op::Auth, Op::GetSettingsEx));
    EXPECT_EQ(login.ticket, "");
    EXPECT_EQ(login.target, "/Marrowgate/Marrowgate.dll?DoNewRequest");
    EXPECT_EQ(login.fields.at("credential"), link.settings->Config().clientInformation);
    EXPECT_THAT(login.fields.at("machineAddress"), testing::StartsWith("127."));

    EXPECT_EQ(session->GetTicket(), login.fields.at("issuedTicket"));
    EXPECT_EQ(session->GetSettings()->Ticket()->TicketText(), session->GetTicket());
    EXPECT_EQ(session->GetSettings()->Ext().text, center.Service<standin::Login>().SettingsText());
    EXPECT_GE(session->GetAuthenticationDetails().ticketExpiry, before + 3600);
    EXPECT_LE(session->GetAuthenticationDetails().ticketExpiry, kwb::Clock::UnixSeconds() + 3600);
    EXPECT_EQ(session->GetLastCommStatusText().text, "Center is Up");
}

TEST_P(Operations, AuthenticateLeavesTheSessionsOwnTicketAlone) {
    // Makes the session log in before the lifetime changes, so that the 77 seconds belong to the
    // second login alone.
    const std::string ownTicket = link->GetTicket();
    center.Service<standin::Login>().SetTicketLifetime(77);
    const AuthReply reply = link->Authenticate("someone else");

    EXPECT_THAT(Last(Op::Auth).ops, ElementsAre(Op::Auth));
    EXPECT_EQ(Last(Op::Auth).fields.at("credential"), "someone else");
    EXPECT_EQ(reply.ticket, Last(Op::Auth).fields.at("issuedTicket"));
    EXPECT_EQ(reply.lifetimeSeconds, 77U);
    EXPECT_EQ(reply.parent, standin::Login::kParent);
    EXPECT_EQ(link->GetTicket(), ownTicket);
}

TEST_P(Operations, ClassifyIPGoesUnderTheRightTicketOnOneConnection) {
    center.Service<standin::IpReputation>().Set("10.0.0.1", "risk=high");
    const std::string ownTicket = link->GetTicket();
    // An empty ticket counts as none and gives way to the session's own, just like a null one;
    // only "guest" replaces it. A null extra text arrives as an empty string.
    const struct {
        const char* ticket;
        const char* extraText;
        std::string sentTicket;
        const char* sentExtraText;
    } cases[] = {{nullptr, nullptr, ownTicket, ""}, {"", "extra", ownTicket, "extra"}, {"guest", nullptr, "guest", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(link->ClassifyIPEx("X-ZYLO-IP:10.0.0.1", CallerTexts::FromHost(c.ticket, c.extraText)), "risk=high");
        EXPECT_EQ(Last(Op::ClassifyIP).ticket, c.sentTicket);
        EXPECT_EQ(Last(Op::ClassifyIP).extraText, c.sentExtraText);
        // Connection 1 throughout: changing the ticket does not cost a new connection.
        EXPECT_EQ(Last(Op::ClassifyIP).connection, 1U);
    }
    EXPECT_EQ(link.stats.ipRepTotalClassifyIpCenterRequests.Value(), 3U);
}

TEST_P(Operations, SurvivesAPooledConnectionThatTheCentreClosed) {
    // Tried with a tiny body and with one of 3 MB, which is still being sent when the dead
    // connection shows itself.
    for (const size_t size : {10, 3'000'000}) {
        link->ReportIP("fills the pool");
        // Restarting the centre ends the connection that the report above left in the pool, while
        // the client still holds it as usable.
        center.Stop(1);
        center.Start(1);
        EXPECT_EQ(Outcome([&] { link->Report2Center({.firstText = std::string(size, 'r')}); }), "ok") << size;
    }
}

TEST_P(Operations, ReportsArriveWhole) {
    // 5002 bytes with a zero byte and a non-ASCII byte near the end, so that handling it as a C
    // string at any point would lose the last two.
    const std::string message = std::string(5000, 'm') + '\0' + "\xff";
    link->Report2Center({.kind = 200, .firstText = "r", .secondText = "v"});
    link->ReportFalseMessage(message, FalseMessageKind::FalsePositive, 7);
    // An empty message is not sent at all, which is why the count below is 1 and not 2.
    link->CollectMessage({});
    link->CollectMessage({.bytes = message, .senderIp = "192.0.2.1", .mailFrom = "a@b.example", .value = 1});

    EXPECT_THAT(Last(Op::Report2Center).fields,
                UnorderedElementsAre(Pair("kind", "200"), Pair("firstText", "r"), Pair("secondText", "v")));
    EXPECT_THAT(Last(Op::ReportFalseMessage).fields,
                UnorderedElementsAre(Pair("kind", "1"), Pair("value", "7"), Pair("message", message)));
    ASSERT_EQ(center.Count(Op::CollectMessage), 1U);
    const auto sample = Last(Op::CollectMessage).fields;
    EXPECT_EQ(sample.at("senderIp") + " " + sample.at("mailFrom") + " " + sample.at("value"),
              "192.0.2.1 a@b.example 1");
    EXPECT_EQ(Gunzip(sample.at("gzippedMessage"), message.size()), message);
    // Reports leave no temporary files behind.
    EXPECT_THAT(link.folder.Files(), IsEmpty());
}

TEST_P(Operations, ReportsReadOnlyAsMuchOfTheResponseAsTheyNeed) {
    // ReportFalseMessage does not even look at the magic number. ReportIP reads the status of the
    // response, so 513 there is an error, but not the status of the operation, where the same 513
    // goes unnoticed.
    center.Script({.op = Op::ReportFalseMessage, .wrongMagic = true});
    EXPECT_EQ(Outcome([&] { link->ReportFalseMessage("m", FalseMessageKind::FalseNegative, 0); }), "ok");
    center.Script({.op = Op::ReportIP, .opStatus = 513});
    EXPECT_EQ(Outcome([&] { link->ReportIP("x"); }), "ok");
    center.Script({.op = Op::ReportIP, .status = 513, .statusText = "no"});
    EXPECT_EQ(Outcome([&] { link->ReportIP("x"); }), "auth 301 no");
}

TEST_P(Operations, DeltasListTheCorrectionsSinceTheSyncPoint) {
    auto& corrections = center.Service<standin::CacheSync>();
    corrections.CorrectSpam(9, "old");
    // Taken after "old" and before the other corrections, so "old" must be missing from the delta.
    const std::string spamPoint = link->GetAntiSpamCacheSyncPoint();
    const std::string urlPoint = link->GetWebSecCacheSyncPoint();
    corrections.CorrectSpam(1, "k1");
    corrections.CorrectSpam(2, "k2");
    corrections.CorrectUrl("a.example", true);
    corrections.CorrectUrl("b.example", false);
    corrections.CorrectIp("a");
    corrections.CorrectIp("b");

    const AntiSpamCacheDelta spam = link->GetAntiSpamCacheDelta(spamPoint);
    EXPECT_THAT(spam.items, ElementsAre(CClassKey{1, "k1"}, CClassKey{2, "k2"}));
    // The sync point that came with a delta already covers its items; asking from there gives
    // none.
    EXPECT_THAT(link->GetAntiSpamCacheDelta(spam.syncPoint).items, IsEmpty());
    EXPECT_THAT(link->GetWebSecCacheDelta(urlPoint).items,
                ElementsAre(CWebSecDeltaItem{"a.example", true}, CWebSecDeltaItem{"b.example", false}));
    // An empty sync point asks from the beginning. The addresses come as one string with a comma
    // after each.
    EXPECT_EQ(link->GetIpRepCacheDelta("").items, "a,b,");
}

TEST_P(Operations, ADeltaThatAnnouncesMoreThanItHoldsFailsUnderItsOwnName) {
    // Announces 4,294,967,295 items and holds one, so reading has to fail at the second.
    const std::string body = standin::Writer().Text16("point").U32(0xFFFFFFFF).Text16("item").Bytes();
    // The script below names no operation and would answer the login as well, so that has to be
    // done first.
    link.broker.GetSession();
    center.Script({.times = Fault::kAlways, .replyBody = body});
    const std::string tail = "::reqio exception: 1026-Internal I/O error occured";
    EXPECT_EQ(Outcome([&] { link->GetAntiSpamCacheDelta(""); }), "general 1 GetAntiSpamCacheDelta" + tail);
    EXPECT_EQ(Outcome([&] { link->GetWebSecCacheDelta(""); }), "general 1 GetWebSecCacheDelta" + tail);
    EXPECT_EQ(Outcome([&] { link->GetIpRepCacheDelta(""); }), "general 1 GetIpRepCacheDelta" + tail);
}

TEST_P(Operations, EachRuleFamilyHasItsOwnPairOfOperations) {
    // The answers to both operations of a family carry its list number, so a mixed-up pair shows
    // at once: for Scanner, operation 9 must give "9[]" and operation 16 the data "9".
    const struct {
        RuleFamily family;
        uint8_t list;
        uint8_t instance;
    } cases[] = {{RuleFamily::Scanner, 9, 16},
                 {RuleFamily::Fixed, 18, 19},
                 {RuleFamily::Compound, 28, 29},
                 {RuleFamily::Eval, 30, 31}};
    for (const auto& c : cases) {
        const std::string tag = std::to_string(c.list);
        // The handlers stay installed after this round ends, so they hold their own copy of the
        // tag.
        center.Handle(Op{c.list}, [tag](standin::Call& call) { call.out.Text32(tag + "[" + call.in.Text16() + "]"); });
        center.Handle(Op{c.instance}, [tag](standin::Call& call) { call.out.Text32(call.in.Text16()).Block(tag); });

        EXPECT_EQ(link->GetRuleSetList(c.family), tag + "[]");
        const RuleInstanceReply instance = link->GetRuleInstance(c.family, "abc");
        // The handler echoes what it was sent, which shows that the key travels as a header line.
        EXPECT_EQ(instance.headers, "key: abc\r\n");
        EXPECT_EQ(instance.data, tag);
    }

    center.Script({.times = Fault::kAlways, .opStatus = 7, .statusText = "later"});
    EXPECT_EQ(Outcome([&] { link->GetRuleSetList(RuleFamily::Fixed); }), "general 400 GeneralError: 7 - later");
    // A refused list throws, whereas a refused instance returns normally with the status and its
    // text in the reply. Callers have to check `status` before they use the data, which is then
    // empty.
    const RuleInstanceReply refused = link->GetRuleInstance(RuleFamily::Fixed, "abc");
    EXPECT_EQ(refused.status, 7U);
    EXPECT_EQ(refused.statusText, "later");
    EXPECT_EQ(refused.headers + std::string(refused.data), "");
}

}  // namespace
}  // namespace VORNSDK

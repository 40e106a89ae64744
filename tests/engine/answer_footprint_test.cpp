#include <gtest/gtest.h>

#include <functional>

#include "center/replies.hpp"
#include "rules/store/family_traits.hpp"
#include "rules/store/rule_fetcher.hpp"
#include "standins/center/codec.hpp"
#include "tests/support/reply_footprint.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kResponseMagic = 0xFEDCBA98;
constexpr size_t kMegabytes = 12;
constexpr size_t kMostAddedSlackMegabytes = 16;

// The body of a successful answer to one operation, whose own part `writeBody` writes.
std::string Answer(const std::function<void(standin::Writer&)>& writeBody) {
    standin::Writer out;
    out.U32(kResponseMagic).U8(0).U32(0).U32(0).Text16("");  // magic, reserved, id, status and its text
    out.U32(0).Text16("").U32(0);                            // the operation's status, its text, back-off seconds
    writeBody(out);
    return out.Bytes();
}

// Items of three bytes, the shortest a delta can carry.
std::string DeltaAnswer(size_t count, bool keyFirst) {
    return Answer([&](standin::Writer& out) {
        out.Text16("point").U32(count);
        for (size_t i = 0; i < count; ++i) keyFirst ? out.Text16("").U8(0) : out.U8(1).Text16("");
    });
}

TEST(CenterAnswers, AddAtMostTwiceTheirSizeWhateverTheirShape) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the shadow memory of ThreadSanitizer grows with every byte written";
#endif
    constexpr size_t kBytes = kMegabytes << 20;
    const struct {
        const char* shape;
        std::string body;
        size_t expected;
        std::function<size_t(CSession&)> exchange;  // gives the number of items it has seen
    } cases[] = {
        {"a rule-set list of empty entries",
         Answer([&](standin::Writer& out) { out.Text32("status: ok\r\nkeys: a," + std::string(kBytes, ',') + "\r\n"); }),
         1,
         [](CSession& session) { return RuleFetcher(kFixedFamily, session).GetRuleSetList().listing->size(); }},
        {"an anti-spam delta", DeltaAnswer(kBytes / 3, false), kBytes / 3,
         [](CSession& session) {
             size_t seen = 0;
             for (const CClassKey& item : session.GetAntiSpamCacheDelta("").items) seen += item.kind;
             return seen;
         }},
        {"a web-security delta", DeltaAnswer(kBytes / 3, true), kBytes / 3,
         [](CSession& session) {
             size_t seen = 0;
             for (const CWebSecDeltaItem& item : session.GetWebSecCacheDelta("").items) seen += item.key.empty();
             return seen;
         }},
        {"an address delta",
         Answer([&](standin::Writer& out) {
             out.Text16("point").U32(kBytes / 2);
             for (size_t i = 0; i < kBytes / 2; ++i) out.Text16("");
         }),
         kBytes / 2, [](CSession& session) { return session.GetIpRepCacheDelta("").items.size(); }},
    };
    for (const auto& c : cases) {
        size_t seen = 0;
        const double added = test::ReplyFootprintMegabytes(c.body, "", [&](CSession& session) { seen = c.exchange(session); });
        EXPECT_EQ(seen, c.expected) << c.shape;
        EXPECT_LT(added, 2.0 * c.body.size() / (1 << 20) + kMostAddedSlackMegabytes) << c.shape;
    }
}

}  // namespace
}  // namespace VORNSDK

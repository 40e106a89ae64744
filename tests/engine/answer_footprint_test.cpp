/*
 * Measures how much memory the engine adds while it takes in large center answers of awkward
 * shapes, and holds that against the size of the answer. Each case builds a body, runs one
 * exchange over it in a session and returns a number that shows how the answer was understood. The
 * URL families go through a cache with the session's own settings, since its budget decides
 * whether the members are kept.
 */
#include <gtest/gtest.h>

#include <functional>

#include "center/replies.hpp"
#include "rules/store/family_traits.hpp"
#include "rules/store/rule_fetcher.hpp"
#include "tests/support/reply_footprint.hpp"
#include "tests/url/records.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/websec_cache.hpp"
#include "url/engine/classify_reply.hpp"

namespace VORNSDK {
namespace {

// Large enough for a cost per item to stand out from the fixed slack: at 3 bytes an item this
// makes 4,194,304 items.
constexpr size_t kMegabytes = 12;
// Added to twice the size of the body, so a 12 MB answer has to stay below 2 * 12 + 16 = 40 MB.
constexpr size_t kMostAddedSlackMegabytes = 16;
constexpr char kEntryLimitOnly[] = "WebSecCacheMaxEntries=1000";
// A budget of 112 MB, which holds a family of a million short children.
constexpr char kLargeBudget[] = "WebSecCacheMaxMemory=2000";
// With the default cache, a parent keyed example.com is charged 127 bytes with its list of children, and each of
// these children 59: 286,717 of them are the most that fit its budget of 16,916,480 bytes.
constexpr size_t kMostKeptShortChildren = (16916480 - 127) / 59;

// 1 when the cache that the engine's settings give keeps none of the members of the answer's family: it refuses the
// family as too large for it, or keeps its parent alone, as past the bounds of one family.
size_t KeepsNoMembers(CSession& session) {
    CStatsCollector stats;
    CWebSecCache cache(session.GetSettings()->Config().webSec.cache, stats);
    // The reply is given the cache's budget before it reads anything, so the cache has to exist
    // first.
    ClassifyUrlReply reply(cache.FamilyBudget());
    // Outside the try block, so that a failed exchange fails the test and does not count as a
    // refused family.
    session.Exchange(BodilessRequestOP(OpCode::ClassifyUrl), &reply);
    try {
        return cache.Insert(reply.Take())->HasMembersLeftOut();
    } catch (const CWebSecCacheException& error) {
        return error.Code() == CacheError::OutOfMemory;
    }
}

TEST(CenterAnswers, AddAtMostTwiceTheirSizeWhateverTheirShape) {
    // The test measures growth, and memory that was freed but is still held would count as added.
    SKIP_WHERE_FREED_MEMORY_IS_KEPT();
    constexpr size_t kBytes = kMegabytes << 20;
    // `expected` guards the measurement: an answer that was dropped or misread would use little
    // memory and pass the limit for the wrong reason.
    const struct {
        const char* shape;
        std::string body;
        std::string config;
        size_t expected;
        std::function<size_t(CSession&)> exchange;  // gives the number of items it has seen
        uint64_t compiledBytes = 0;                 // what the answer may take compiled besides
    } cases[] = {
        {"a rule-set list of empty entries", test::EmptyEntryListAnswer(kBytes), "", 1,
         [](CSession& session) {
             FetchMemory memory;
             return RuleFetcher(kFixedFamily, session, memory).GetRuleSetList().listing->size();
         }},
        {"a rule-set list of one entry of escaped commas", test::OperationAnswer([&](standin::Writer& out) {
             std::string keys = "status: ok\r\nkeys: a";
             // Each escaped comma takes two bytes and stays inside the entry, so kBytes / 2 of
             // them fill the body and still leave one entry.
             for (size_t i = 0; i < kBytes / 2; ++i) keys += "\\,";
             out.Text32(keys + "\r\n");
         }),
         "", 1,
         [](CSession& session) {
             FetchMemory memory;
             return RuleFetcher(kFixedFamily, session, memory).GetRuleSetList().listing->size();
         }},
        {"a rule-set list of one long entry", test::OperationAnswer([&](standin::Writer& out) {
             // The list comes back empty, as an entry of this length is not kept.
             out.Text32("status: ok\r\nkeys: " + std::string(kBytes, 'k') + "\r\n");
         }),
         "", 0,
         [](CSession& session) {
             FetchMemory memory;
             return RuleFetcher(kFixedFamily, session, memory).GetRuleSetList().listing->size();
         }},
        {"an anti-spam delta", test::ShortItemDeltaAnswer(kBytes / 3, false), "", kBytes / 3,
         [](CSession& session) {
             size_t seen = 0;
             // Adds up the kinds and not the items, so the sum matches the number of items just
             // when they carry the expected kind, 1 on average.
             for (const CClassKey& item : session.GetAntiSpamCacheDelta("").items) seen += item.kind;
             return seen;
         }},
        {"a web-security delta", test::ShortItemDeltaAnswer(kBytes / 3, true), "", kBytes / 3,
         [](CSession& session) {
             size_t seen = 0;
             // Counts the items whose key came out empty, as it was sent; an item read from the
             // wrong place would be missing from the count.
             for (const CWebSecDeltaItem& item : session.GetWebSecCacheDelta("").items) seen += item.key.empty();
             return seen;
         }},
        {"an address delta", test::OperationAnswer([&](standin::Writer& out) {
             // An empty text is just its two length bytes, so the count announced here matches the
             // loop and fills kBytes.
             out.Text16("point").U32(kBytes / 2);
             for (size_t i = 0; i < kBytes / 2; ++i) out.Text16("");
         }),
         "", kBytes / 2, [](CSession& session) { return session.GetIpRepCacheDelta("").items.size(); }},
        {"a URL family of short children", test::ShortChildFamilyAnswer(kBytes / 12), "", 1, KeepsNoMembers},
        {"a URL update of short children", test::FamilyAnswer(false, "example.com", kBytes / 12, 0), "", 1,
         KeepsNoMembers},
        {"a URL family of short children, a cache with only an entry limit", test::ShortChildFamilyAnswer(kBytes / 12),
         kEntryLimitOnly, 0, KeepsNoMembers},
        {"a URL family of a long key, a cache with only an entry limit",
         test::FamilyAnswer(true, std::string(1000, 'k'), 100000, 0), kEntryLimitOnly, 1, KeepsNoMembers},
        {"a URL family of short rules", test::FamilyAnswer(true, "example.com", 0, kBytes / 24), "", 1, KeepsNoMembers},
        {"a URL family of the most rules, each compiled to 60 KB, a cache with only an entry limit",
         test::FamilyAnswer(true, "example.com", 0, 4096, test::CopiedPattern()), kEntryLimitOnly, 1, KeepsNoMembers,
         kMaxFamilyRuleBytes},
        {"the largest URL family of short children that the default cache keeps",
         test::ShortChildFamilyAnswer(kMostKeptShortChildren), "", 0, KeepsNoMembers},
        {"a URL family of short children, a cache with a large budget", test::ShortChildFamilyAnswer(kBytes / 12),
         kLargeBudget, 0, KeepsNoMembers},
        {"a URL family of a long key, a cache with a large budget",
         test::FamilyAnswer(true, std::string(1000, 'k'), 20000, 0), kLargeBudget, 0, KeepsNoMembers},
    };
    // The 1,048,576 short children show how the settings matter: at 59 bytes each they need about
    // 62 million bytes, too much for the default budget of 16,916,480 but well within the large
    // one of 112 MB.
    for (const auto& c : cases) {
        size_t seen = 0;
        const double added =
            test::ReplyFootprintMegabytes(c.body, c.config, [&](CSession& session) { seen = c.exchange(session); });
        EXPECT_EQ(seen, c.expected) << c.shape;
        const double compiled = static_cast<double>(c.compiledBytes) / (1 << 20);
        // The compiled rules get an allowance of their own, because their size follows from the
        // patterns and not from the length of the answer. It is 0 in the other cases.
        EXPECT_LT(added, 2.0 * c.body.size() / (1 << 20) + compiled + kMostAddedSlackMegabytes) << c.shape;
    }
}

}  // namespace
}  // namespace VORNSDK

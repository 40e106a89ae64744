#include <gmock/gmock.h>

#include "tests/url/records.hpp"
#include "url/model/record_text.hpp"
#include "url/model/url_cat.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {
namespace {

using standin::UrlChange;
using standin::UrlPattern;
using test::Parent;

// "key=1,2, key=3, | pattern=4,"
std::string Members(const CUrlCatParent& parent) {
    std::string text;
    if (parent.Children()) {
        parent.Children()->ForEach([&](const ChildView& child) {
            text += child.Key().Text() + '=' + FormatCategoryIds(child.GetCategories()) + ' ';
        });
    }
    text += '|';
    for (const auto& act : parent.Rules() ? parent.Rules()->Acts() : RuleActs()) {
        text += ' ' + act->GetPattern() + '=' + FormatCategoryIds(act->GetValues());
    }
    return text;
}

TEST(CenterRecord, BuildsChildKeysAsTheParserDoes) {
    const struct {
        const char* parentKey;
        standin::UrlChild child;
        const char* key;
    } cases[] = {
        {"example.com", {"a", 80, "/x"}, "a.example.com/x"},
        {"example.com", {"", 8080, "/x"}, "example.com:8080/x"},
        {"example.com/blog", {"a", 8080, "/p"}, "a.example.com:8080/blog/p"},
        {"example.com:81", {"a", 8080, ""}, "a.example.com:81"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Members(*Parent({.key = c.parentKey, .children = {c.child}})), std::string(c.key) + "= |");
    }
}

// A rule is charged, besides the 32 bytes of the list, what it takes: its compiled pattern and its own few bytes.
// A rule is charged nothing beyond the list of rules, whatever its pattern takes compiled.
TEST(CenterRecord, AccountsTheFixedSizes) {
    standin::UrlFamily family{.key = "ten.letter", .categories = {1, 2, 3}};
    EXPECT_EQ(Parent(family)->GetMemorySize(), 99);
    family.rules = {{.pattern = "x"}};
    EXPECT_EQ(Parent(family)->GetMemorySize(), 131);
    family.rules.push_back({.pattern = test::CopiedPattern()});
    EXPECT_EQ(Parent(family)->GetMemorySize(), 131);
    EXPECT_GT(Parent(family)->RuleBytes(), kwb::CPCRE(test::CopiedPattern()).CompiledSize());
    family.children = {{.path = "/x", .categories = {4}}};
    EXPECT_EQ(Parent(family)->GetMemorySize(), 131 + (16 + 2 + 24 + 17) + 4 + 32);
}

TEST(CenterRecord, RefusesAReplyCutAnywhere) {
    const std::string reply =
        standin::UrlFamily{.key = "a.com", .categories = {1}, .children = {{"s"}}, .rules = {{.pattern = "x"}}}
            .Encode();
    for (size_t size = 0; size < reply.size(); ++size) {
        CProtocolStream stream(reply.substr(0, size));
        EXPECT_THROW(ReadCenterRecord(stream), reqio_exception) << size;
    }
}

TEST(Merge, DeletesReplacesAndAddsInThatOrder) {
    const ParentRef held =
        Parent({.key = "k",
                .children = {{"a", 80, "", {1}}, {"b", 80, "", {2}}, {"c", 80, "", {3}}},
                .rules = {{.pattern = "p", .categories = {1}}, {.pattern = "q", .categories = {2}}}});
    held->SetDeleted();
    const CenterRecord update = test::Receive({.key = "k",
                                               .categories = {9},
                                               .children = {{"b", 80, "", {20}, UrlChange::Add},
                                                            {"a", 80, "", {10}, UrlChange::Replace},
                                                            {"new", 80, "", {30}, UrlChange::Replace},
                                                            {"b", 80, "", {}, UrlChange::Delete},
                                                            {"absent", 80, "", {}, UrlChange::Delete},
                                                            {"ignored", 80, "", {}, UrlChange{3}}},
                                               // The dropped rules must not pass their operations on to the next.
                                               .rules = {{.pattern = "(", .change = UrlChange::Add},
                                                         {.type = UrlPattern::Type{4}, .pattern = "t"},
                                                         {.pattern = "p", .change = UrlChange::Delete},
                                                         {.pattern = "r", .categories = {3}}},
                                               .version = 7,
                                               .isUpdate = true});

    const ParentRef merged = Merge(update.content, *held);
    EXPECT_EQ(Members(*merged), "c.k=3, a.k=10, new.k=30, b.k=20, | q=2, r=3,");
    EXPECT_EQ(FormatRecordContent(*merged), " 1 9, 0 0");
    EXPECT_EQ(merged->GetValidity().refreshValue, 7);
    EXPECT_EQ(Members(*held), "a.k=1, b.k=2, c.k=3, | p=1, q=2,");
    EXPECT_EQ(Members(*Merge(update.content, *Parent({.key = "k"}))), "b.k=20, | r=3,");
}

TEST(Merge, RemovesTheFirstChildOfAKeyThatIsLeft) {
    const ParentRef held =
        Parent({.key = "k", .children = {{"a", 80, "", {1}}, {"a", 80, "", {2}}, {"b", 80, "", {3}}}});
    const CenterRecord update = test::Receive({.key = "k",
                                               .children = {{"a", 80, "", {10}, UrlChange::Replace},
                                                            {"a", 80, "", {11}, UrlChange::Replace},
                                                            {"a", 80, "", {12}, UrlChange::Replace},
                                                            {"b", 80, "", {}, UrlChange::Delete},
                                                            {"a", 80, "", {13}, UrlChange::Add}},
                                               .isUpdate = true});
    // The held ones go first; then the replacements, which have been appended in their order.
    EXPECT_EQ(Members(*Merge(update.content, *held)), "a.k=11, a.k=12, a.k=13, |");
}

// Each removal is charged the list and the children that remain, but a family no more than its children and 64 KiB
// besides, however many the Center removes.
TEST(Merge, ChargesRemovalsAtMost64KiBBeyondTheChildrenLeft) {
    standin::UrlFamily held{.key = "k"};
    standin::UrlFamily update{.key = "k", .isUpdate = true};
    for (int i = 0; i < 300; ++i) {
        held.children.push_back({"c" + std::to_string(i), 80, "", {1}});
        if (i > 0) update.children.push_back({"c" + std::to_string(i), 80, "", {}, UrlChange::Delete});
    }
    const ParentRef merged = Merge(test::Receive(update).content, *Parent(held));
    const ParentRef left = Parent({.key = "k", .children = {{"c0", 80, "", {1}}}});
    EXPECT_EQ(Members(*merged), "c0.k=1, |");
    // The two differ by a few bytes of their own besides.
    EXPECT_NEAR(static_cast<double>(merged->GetMemorySize()), static_cast<double>(left->GetMemorySize() + 65536), 64);
}

// A family loaded from the cache file holds its children's keys whole; the Center names them below the parent.
TEST(Merge, TellsChildrenApartByTheirKeysHoweverTheyAreHeld) {
    CUrlCatChildren::Builder loaded("example.com/blog");
    loaded.Add("a.example.com/blog", {1});
    loaded.Add("b.example.com:8080/blog/p", {2});
    loaded.Add("c.example.com/blog", {3});
    const CUrlCatParent held("example.com/blog", {}, Validity::FromNow(60), {}, {.children = loaded.Finish()});
    const CenterRecord update = test::Receive({.key = "example.com/blog",
                                               .children = {{"b", 8080, "/p", {20}, UrlChange::Replace},
                                                            {"a", 80, "", {}, UrlChange::Delete},
                                                            {"b", 80, "/p", {30}, UrlChange::Add}},
                                               .isUpdate = true});

    const ParentRef merged = Merge(update.content, held);
    EXPECT_EQ(Members(*merged), "c.example.com/blog=3, b.example.com:8080/blog/p=20, b.example.com/blog/p=30, |");
    const UrlDisassembly ladder[] = {{99, 99}};
    const auto match = merged->Children()->FindChild(test::ParseUrl("b.example.com:8080/blog/p"), ladder);
    EXPECT_EQ(match ? FormatCategoryIds(match->child->GetCategories()) : "none", "20,");
}

TEST(UrlRules, TheLongestMatchThatBuildsATextWins) {
    const struct {
        std::vector<std::pair<const char*, const char*>> rules;
        const char* text;
    } cases[] = {
        {{{"(a).com", "five"}, {"(a).com/x/y", "first nine"}, {"(.)......../?", "second nine"}}, "first nine"},
        {{{"(a)", "one"}, {"a.com/x/y", "no group"}, {"(a).com", "too short"}}, "one"},
        {{{"(z*)", "empty match"}, {"", "empty pattern"}}, "none"},
        {{{"(a.com)/(q)?(x)", "$1/$2$3 $0 [$9] $x $"}}, "a.com/x a.com/x [] $x $"},
    };
    for (const auto& c : cases) {
        CPCRERuleInstance rules;
        rules.AddRuleAct(CPCRERuleAct::Load({.type = UrlRuleType::Substitution, .pattern = "(.*)"}));
        for (const auto& [pattern, text] : c.rules) {
            rules.AddRuleAct(CPCRERuleAct::Load({.type = UrlRuleType::DBKey, .pattern = pattern, .text = text}));
        }
        const auto hit = rules.ExecuteLongestMatch(UrlRuleType::DBKey, "a.com/x/y");
        EXPECT_EQ(hit ? hit->text : "none", c.text);
    }
}

// A key that runs through the parent's is held in pieces, and every key reads back as it came.
TEST(Children, GiveBackEachKeyAsItCameHoweverItRunsThroughTheParentsKey) {
    const std::vector<std::string> keys = {
        "example.com/blog",  "a.example.com/blog", "a.b.example.com/blog/p", "example.com/blogger",
        "xexample.com/blog", ".example.com/blog",  "a.example.com:81/blog",  "example.com/blog.example.com/blog",
        "other.org/x"};
    CUrlCatChildren::Builder builder("example.com/blog");
    for (const std::string& key : keys) builder.Add(key, {});
    const auto children = builder.Finish();
    std::vector<std::string> back;
    children->ForEach([&](const ChildView& child) { back.push_back(child.Key().Text()); });
    EXPECT_EQ(back, keys);
}

TEST(Children, TheFirstRungThatNamesOneWins) {
    const ParentRef parent = Parent({.key = "example.com",
                                     .children = {{"b", 80, "", {1}},
                                                  {"a", 80, "/x", {2}},
                                                  {"a", 80, "/x/y", {3}},
                                                  {"c", 80, "", {4}},
                                                  {"c", 80, "", {5}},
                                                  {"d", 80, "", {6}},
                                                  {"d", 80, "/deep", {7}},
                                                  {"d", 80, "", {8}},
                                                  {"e.b", 80, "/deep", {9}}}});
    const UrlDisassembly ladder[] = {{99, 99}, {99, 2}, {99, 0}, {1, 0}};
    const std::pair<const char*, const char*> cases[] = {
        {"a.example.com/x/y/z", "3,"}, {"a.example.com/x", "2, and more"}, {"z.b.example.com/p", "1,"},
        {"c.example.com", "5,"},       {"d.example.com", "6, and more"},   {"e.b.example.com", "1, and more"},
        {"a.example.com/q", "none"},   {"https://b.example.com", "none"},
    };
    for (const auto& [url, expected] : cases) {
        const auto match = parent->Children()->FindChild(test::ParseUrl(url), ladder);
        const std::string found = match ? FormatCategoryIds(match->child->GetCategories()) : "none";
        EXPECT_EQ(found + (match && !match->conclusive ? " and more" : ""), expected) << url;
    }
}

TEST(UrlCat, TranslatesAndLimitsTheCategories) {
    const CategoryMap map = {{5, {30, 31}}, {7, {31}}, {8, {32767}}, {9, {1, 2, 3, 4, 5, 6}}};
    CategoryMap withUnknown = map;
    withUnknown[0] = {99, 98};
    const struct {
        const CategoryMap& map;
        Categories received;
        bool pending;
        Categories given;
        uint32_t flags;
    } cases[] = {
        {map, {5, 6, 7, 65535}, false, {30, 31}, 0},
        {map, {6, 5, 3, 3, 2, 1, 4}, false, {6, 5, 3, 3, 2}, 0},
        {map, {9}, false, {1, 2, 3, 4, 5}, 0},
        {map, {}, false, {}, 0},
        {map, {0}, false, {0}, 0},
        {map, {8}, false, {0}, 0},
        {withUnknown, {8}, false, {99}, 0},
        {withUnknown, {0}, false, {99, 98}, 1},
        {withUnknown, {0}, true, {99, 98}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatCategories(c.received));
        const auto record = kwb::MakeRef<CUrlCatInternal>("k", c.received, RecordFlags{.pending = c.pending});
        const auto result = CUrlCat::FromRecord({.record = record}, {.categoryMap = c.map});
        EXPECT_EQ(result->GetCategories(), c.given);
        EXPECT_EQ(result->GetFlags(), c.flags);
    }
}

}  // namespace
}  // namespace VORNSDK

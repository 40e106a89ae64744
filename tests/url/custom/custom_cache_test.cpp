#include "url/custom/custom_cache.hpp"

#include <gmock/gmock.h>

#include "tests/support/trace_reader.hpp"
#include "tests/url/custom/sides.hpp"
#include "url/custom/list_editor.hpp"

namespace VORNSDK {
namespace {

using testing::HasSubstr;
using Lines = std::vector<std::string>;

// A cache whose lines each go into a copy of the installed map, as a delta's do.
struct Lists {
    explicit Lists(const Lines& lines = {}, const CustomCategoriesConfig& config = {}) : cache(config, stats) {
        for (const std::string& line : lines) EXPECT_EQ(Apply(line), "");
    }

    std::string Apply(const std::string& line, ListSide side = ListSide::Local) {
        const auto map = kwb::MakeRef<CustomUrlMap>(*cache.GetMap());
        const test::TwoSides sides;
        const std::optional<std::string> error = ListEditor(*map, {sides, side}, tlds).ProcessUrlLine(line);
        cache.SetMap(map);
        return error.value_or("");
    }

    Categories Of(const char* url) const { return cache.Lookup(url, tlds); }
    uint32_t Size() const { return stats.webSecCustomCategoriesCacheSize.Value(); }

    const CEffectiveTldService tlds{"com\norg\n"};
    CStatsCollector stats;
    CWebSecCustomCache cache;
};

const Lines kLadder = {
    "i\texample.com\t1",       "i\tb.example.com\t2",       "i\ta.b.example.com\t3",
    "i\ta.b.example.com/x\t4", "i\ta.b.example.com/x/y\t5", "i\ta.b.example.com/x/y?k=v\t6",
    "i\tb.example.com/x\t7",   "i\texample.com:8080\t8",    "iep\t^/only-by-expression\t9",
};

TEST(CustomCache, InheritsFromParentPathsAndThenFromParentHosts) {
    const struct {
        const char* url;
        Categories expected;
        uint32_t exactHits;
    } cases[] = {
        {"http://a.b.example.com/x/y?k=v", {1, 2, 3, 4, 5, 6}, 1},
        {"http://a.b.example.com/x/y?other", {1, 2, 3, 4, 5}, 1},
        {"WWW.A.B.Example.com/x/z", {1, 2, 3, 4}, 1},
        {"c.b.example.com/x", {1, 2}, 0},
        {"c.example.com:8080/x", {8}, 0},
        {"https://example.com", {}, 0},
        {"com", {}, 0},
        {"192.0.2.1/x", {}, 0},
    };
    for (const auto& c : cases) {
        const Lists lists(kLadder);
        EXPECT_EQ(lists.Of(c.url), c.expected) << c.url;
        EXPECT_EQ(lists.stats.webSecCustomCategoriesCacheTotalExactHits.Value(), c.exactHits) << c.url;
        EXPECT_EQ(lists.stats.webSecCustomCategoriesCacheTotalInheritedHits.Value(), c.expected.size() - c.exactHits);
    }
}

TEST(CustomCache, TheModeAndTheLimitsShortenTheLadders) {
    const struct {
        uint32_t mode, subDomains, paths;
        const char* url;
        Categories expected;
    } cases[] = {
        {2, 5, 5, "a.b.example.com/x/y", {5}},           {2, 5, 5, "a.b.example.com/x/z", {}},
        {2, 5, 5, "example.com/only-by-expression", {}}, {1, 5, 1, "a.b.example.com/x/y", {1, 2, 3, 4}},
        {1, 1, 5, "z.a.b.example.com", {1, 2}},          {1, 0, 0, "a.b.example.com/x/y", {1, 3}},
        {1, 99, 99, "z.a.b.example.com", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        CustomCategoriesConfig config;
        config.inheritanceMode = c.mode;
        config.maxSubDomainSegments = c.subDomains;
        config.maxSubPathSegments = c.paths;
        EXPECT_EQ(Lists(kLadder, config).Of(c.url), c.expected) << c.url;
    }
}

TEST(CustomCache, MatchesEachExpressionAgainstItsPartAsItWasWritten) {
    const Lists lists({"ied\t^shop\\.org$\t1", "ieq\t^b=2&A=1$\t2", "ieh\t^WWW\\.\t3", "aep\t^/A/\\.\\./b$\t4",
                       "ief\t^ftp://\t5", "ies\tshop.org/a/b$\t6", "ies\twww.shop.org/.\t7", "iep\t^/[^\"]q \t 8 "});
    const std::pair<const char*, Categories> cases[] = {
        {"x.shop.org", {1}},
        {"e.com/?b=2&A=1", {2}},
        {"WWW.e.com", {3}},
        {"e.com/A/../b", {4}},
        {"ftp://e.com", {5}},
        {"www.shop.org/a/b", {1, 6}},
        {"other.org/shop.org/a/b", {}},
        {"e.com/qq", {8}},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(lists.Of(url), expected) << url;
}

TEST(CustomCache, EachSideAddsAndDeletesOnlyItsOwnCategories) {
    for (const std::string target : {"u\te.com", "eh\t^e", "es\te.com/com"}) {
        SCOPED_TRACE(target);
        Lists lists({"i" + target + "\t9, 07,65537", "a" + target + "\t8,9"});
        EXPECT_EQ(lists.Apply("i" + target + "\t2001", ListSide::SystemWide), "");
        EXPECT_EQ(lists.Of("e.com"), Categories({1, 7, 8, 9, 2001}));

        const auto installed = lists.cache.GetMap();
        const std::string before = installed->Dump();
        lists.Apply("r" + target + "\t8,50");
        EXPECT_EQ(lists.Of("e.com"), Categories({1, 7, 9, 2001}));
        lists.Apply("d" + target);
        EXPECT_EQ(lists.Of("e.com"), Categories({2001}));
        lists.Apply("d" + target, ListSide::SystemWide);
        EXPECT_EQ(lists.cache.GetMap()->Dump(), Lists().cache.GetMap()->Dump());
        EXPECT_EQ(installed->Dump(), before);

        lists.Apply("i" + target);
        lists.Apply("d" + target);
        EXPECT_EQ(lists.Of("e.com"), Categories({65535}));
    }
}

TEST(CustomCache, EachTabEndsAFieldAndAFourthFieldCountsForNothing) {
    const Lists lists({"iu\tdouble.com\t\t13", "i\t fourth.com \t 5 \t6", "i\tthird.com\t7\t\t8"});
    const std::pair<const char*, Categories> cases[] = {
        {"double.com", {65535}},
        {"fourth.com", {5}},
        {"third.com", {7}},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(lists.Of(url), expected) << url;
}

TEST(CustomCache, AUrlAndADomainExpressionShareAnEntry) {
    Lists lists({"i\te.com\t7,5", "ies\te.com/z\t3", "ies\te.com/a\t4"});
    EXPECT_THAT(lists.cache.GetMap()->Dump(), HasSubstr("\ne.com\t7,5,\n\tType=1 NumCats=1 Cats=[3,] Pattern=[z]\n"
                                                        "\tType=1 NumCats=1 Cats=[4,] Pattern=[a]\n"));
    lists.Apply("d\te.com");
    EXPECT_EQ(lists.Of("e.com/z"), Categories({3}));
    EXPECT_EQ(lists.Size(), 6U);
}

TEST(CustomCache, TheCapacityRefusesOnlyNewUrls) {
    CustomCategoriesConfig config;
    config.cacheMaxEntries = 2;
    Lists lists({"i\ta.com\t1", "i\tb.com\t1", "i\tb.com\t2", "ies\tc.com/x\t3"}, config);
    EXPECT_EQ(lists.Apply("i\td.com\t1"), "Cannot process line: [i\td.com\t1]. Cache reached its maximum size.");
    EXPECT_EQ(lists.Size(), 8U);
}

TEST(CustomCache, ARefusedLineSaysWhyAndChangesNothing) {
    const char* const kParse = "Failed to parse line";
    const char* const kApply = "Cannot process line:";
    const struct {
        std::string line;
        std::string failure;
        const char* reason;
    } cases[] = {
        {"  ", "Failed to process line", "Illegal format."},
        {"i e.com 1", "Failed to process line", "Illegal format."},
        {"iu\t\t12", "Failed to process line", "Illegal format."},
        {"\tiu\te.com\t1", "Failed to process line", "Illegal format."},
        {"ieqq\tx\t1", kParse, "Command string must be 1,2 or 3 character length"},
        {"I\tx\t1", kParse, "Illegal command character [I]"},
        {"ix\tx\t1", kParse, "Illegal type character [x]"},
        {"iuq\tx\t1", kParse, "No argument character allowed when working with URLs (type = u)"},
        {"ie\tx\t1", kParse, "Argument character must be provided when working with expression (type = e)"},
        {"iex\tx\t1", kParse, "Illegal argument character [x]\t"},
        {"i\te.com\t5,,7", kParse, "Failed to parse categories [5,,7]"},
        {"i\te.com\tx,2001", kParse, "Failed to parse categories [x,2001], illegal category ID [2001]"},
        {"i\thttp://\t1", kApply, "Illegal URL [http://]."},
        {"d\thttp://", kApply, ""},
        {"ieh\t(", kApply, "Regular expression does not comply with PCRE [(]."},
        {"deh\t(", kApply, "Regular expression does not comply with PCRE [(]."},
        {"ies\te.com/(\t1", kApply, "Regular expression does not comply with PCRE [(]."},
        {"des\te.com/(\t1", kApply, "Regular expression does not comply with PCRE [(]."},
        {"ies\te.com\t1", kApply, "Illegal format for domain/regex [e.com]."},
        {"ies\te.com/\t1", kApply, "Empty regular expression for domain [e.com]."},
        {"ies\thttp://e.com/x\t1", kApply, "Illegal domain name [http:]."},
        {"des\te.com:81/x", kApply, "Illegal domain name [e.com:81]."},
    };
    Lists lists;
    const std::string empty = lists.cache.GetMap()->Dump();
    for (const auto& c : cases) {
        EXPECT_EQ(lists.Apply(c.line), c.failure + " [" + c.line + "]. " + c.reason);
        EXPECT_EQ(lists.cache.GetMap()->Dump(), empty) << c.line;
    }
}

TEST(CustomCache, TracesNoPassword) {
    test::TraceReader trace;
    Lists lists({"i\thttp://user:secret@e.com\t1"});
    lists.Apply("i\thttp://user:secret@e.com\t2001");
    ASSERT_TRUE(trace.WaitFor("illegal category ID"));
    EXPECT_THAT(trace.Text(), testing::Not(HasSubstr("secret")));
}

}  // namespace
}  // namespace VORNSDK

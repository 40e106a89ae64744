/*
 * Runs fixed-text and fetch rules over texts cut into chunks and checks what matched, what was
 * captured and which scores were added. SetOf parses records and compiles them; Search registers
 * the rules of that set, feeds the text, finishes, and flattens the matches into one string. The
 * last test adds local rules to sets already compiled, so it compiles them again before searching.
 */
#include <gtest/gtest.h>

#include "rules/fixed/fetch_rules.hpp"
#include "rules/fixed/fix_rule_instance.hpp"
#include "tests/rules/registry.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

using Set = CFixRuleInstanceSettings;

std::shared_ptr<Set> SetOf(std::initializer_list<const char*> records, uint32_t maxScan = Set::kNoScanLimit) {
    auto set = std::make_shared<Set>(maxScan);
    for (const char* record : records) set->ParseRule(record);
    set->CompileOwnText();
    return set;
}

// One message: "name=captured," per match, in the order of the keys.
struct Search {
    Search(const std::shared_ptr<const Set>& set, std::string_view text, size_t chunkSize = 4096)
        : hits(test::RegistryOf(set->Rules())) {
        CFixRuleInstance instance(set, hits);
        // The last chunk may be shorter: 9 characters by 4 go in as 4, 4 and 1. A chunkSize of 0
        // would never end the loop.
        for (size_t at = 0; at < text.size(); at += chunkSize) instance.Feed(text.substr(at, chunkSize));
        instance.Finish();
        for (const auto& [key, match] : instance.Matches()) matches += match.rule->name + '=' + match.captured + ',';
    }

    // Kept as a member because the tests read the totals after the instance, local to the
    // constructor, is gone.
    CSecondEngineInstance hits;
    std::string matches;
};

TEST(FixedRules, ScoreOnceWhereverTheChunksAreCut) {
    // "ills" hides behind the longer pattern that ends with it.
    const auto set = SetOf({"cheap pills,F1,1,0,0,2.5", "ills,SHORT,1,0,0,100", "a\\,b,F2,1,0,0,1", "no,F3,1,0,0,100"});
    const std::string_view text = "a,b buy CHEAP Pills, cheap pills";
    for (size_t chunkSize = 1; chunkSize <= text.size(); ++chunkSize) {
        const Search search(set, text, chunkSize);
        EXPECT_EQ(search.matches, "F1=,F2=,") << chunkSize;
        // 2.5 for F1 and 1 for F2: the second "cheap pills" adds nothing.
        EXPECT_EQ(search.hits.ScoreTotal(), 3.5) << chunkSize;
    }
}

TEST(FixedRules, BadRecordsLeaveTheOthersIntact) {
    const auto set =
        SetOf({",EMPTY,1,0,0,1", "a\\nb,TWO_LINES,1,0,0,1", "a,SHORT,1,0,0", "b,B,1,0,0,1", "c,C,1,0,0,1"});
    EXPECT_EQ(Search(set, "a\nb").matches, "B=,");
}

TEST(FixedRules, SearchTheChunkThatCrossesTheLimitWhole) {
    const auto set = SetOf({"a,A,1,0,0,1", "b,B,1,0,0,1"}, 4);
    // The first chunk only reaches the limit of 4, so the second is still searched and gives the
    // "a" at offset 7. The "b" at offset 8 comes in a third chunk, past the limit.
    EXPECT_EQ(Search(set, ".......ab", 4).matches, "A=,");
}

TEST(FetchRules, CaptureTheSameWhereverTheChunksAreCut) {
    const FetchRuleSets sets = BuildFetchRuleInstanceSettings(
        "X-Fetch-HTML: id=,ID,'\\n',8\r\n"
        "x-fetch-rfc822: id=,OTHER_KIND,,1\r\n"
        "x-fetch-html: ,EMPTY,,1\r\n"
        "x-fetch-html: #,TAG,,3\r\n"
        "x-fetch-html: a long pattern,BARE\r\n",
        51200);
    // A capture ends at its end text or its full length. The second case captures 01234567 twice
    // but lists it once, and "id=open" reaches neither end, so it gives nothing.
    const struct {
        std::string_view text;
        const char* matches;
    } cases[] = {
        {"..............id=12345\nrest of the text, at some length", "ID=12345,"},
        {"id=0123456789 id=\n id=0123456789", "ID=,ID=01234567,"},
        {"#abcd#efgh #ijk", "TAG=abc,TAG=ijk,"},
        {"id=#xyz\na long pattern!?", "ID=#xyz,TAG=xyz,BARE=!,"},
        {"id=open", ""},
    };
    for (const auto& c : cases) {
        for (size_t chunkSize = 1; chunkSize <= c.text.size(); ++chunkSize) {
            EXPECT_EQ(Search(sets.html, c.text, chunkSize).matches, c.matches) << c.text << " by " << chunkSize;
        }
    }
    // OTHER_KIND would capture "1" here if its line had gone into this set.
    EXPECT_EQ(Search(sets.attachment, "id=1\n").matches, "");
}

TEST(FetchRules, ACaptureOutlastsTheEndOfAPart) {
    CSecondEngineInstance hits(std::make_shared<CSecondEngine>());
    CFixRuleInstance instance(BuildFetchRuleInstanceSettings("x-fetch-html: id=,ID,,4\r\n", 0).html, hits);
    // Finish comes after each part, yet the capture takes 12 from the first and 34 from the
    // second.
    for (const char* part : {"id=12", "345", "6"}) {
        instance.Feed(part);
        instance.Finish();
    }
    ASSERT_EQ(instance.Matches().size(), 1u);
    EXPECT_EQ(instance.Matches().at("01234").captured, "1234");
}

TEST(FixedRules, TakeLocalLiteralsAnchorsAndScores) {
    const SetsByScanMode<Set> sets = {{1, SetOf({"pills,CENTER,1,0,0,1"})}, {2, SetOf({})}};
    const test::TempFolder folder;
    const std::string path = folder.Write("rules",
                                          "raw EMPTY \nraw REGEX a.*\nraw HOST ^example\\.com\n"
                                          "header_body START ^Dear\nheader_body END bye$\nheader_body CENTER x\n"
                                          "score START 2\nscore CENTER 4\n");
    RuleReport report;
    ASSERT_TRUE(Set::LoadLocalViewRules(path, sets, report));
    for (const auto& [scanMode, set] : sets) set->CompileOwnText();

    EXPECT_EQ(report.Text(), " \nOverwrite with Local Rule CENTER - Ignore the Local rule ");
    EXPECT_EQ(Search(sets.at(2), "a.* ^example.com").matches, "HOST=,");
    // The anchors stand for the marker words, so a space beside a marker prevents the match. The
    // lone "x" shows that the local text for CENTER was not taken.
    EXPECT_EQ(Search(sets.at(1), "zylo-begin-body Dear x bye zylo-end-body").matches, "");
    const Search search(sets.at(1), "zylo-begin-bodyDear pills byezylo-end-body");
    EXPECT_EQ(search.matches, "CENTER=,START=,END=,");
    EXPECT_EQ(search.hits.ScoreTotal(), 1);
    // 2 for START and 4 for CENTER, whose local score counts although its local text was ignored.
    EXPECT_EQ(search.hits.LocalScoreTotal(), 6);
}

}  // namespace
}  // namespace VORNSDK

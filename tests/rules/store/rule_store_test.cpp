#include "rules/store/rule_store.hpp"

#include "rules/store/rule_fetcher.hpp"
#include "rules/store/rule_files.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "kwb/base/digest.hpp"
#include "kwb/base/rc4.hpp"
#include "kwb/text/pcre.hpp"
#include "rules/common/loading.hpp"
#include "rules/compound/compound_rule_set.hpp"
#include "rules/eval/eval_rule.hpp"
#include "rules/fixed/fix_rule_set.hpp"
#include "rules/meta/rule_collection.hpp"
#include "rules/scanner/data_file.hpp"
#include "standins/center/login.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/center/scanner_tables.hpp"
#include "standins/common/gzip.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/trace_reader.hpp"

namespace VORNSDK {
namespace {

using Family = standin::RuleSets::Family;
using standin::RecordSet;
using standin::ScannerSet;

standin::RuleSet Fixed(const std::string& version, const std::string& name, int scanMode = 1) {
    return RecordSet(version, scanMode, {"text," + name + ",1,0,0,1"});
}

standin::RuleSet Scanner(const std::string& version, const std::string& name) {
    return ScannerSet(version, 1, {{"text", name + ",1,0,0,1"}});
}

// The names of the rules of the sets that test a budget.
constexpr size_t kShortNameLength = 8;

class RuleStoreTest : public testing::Test {
public:
    standin::RuleSets& Sets() { return sets; }
    const test::TempFolder& Folder() const { return link.folder; }

    // Each returns the names of the rules.
    std::string Synchronize() {
        store.SynchronizeRules(*link.broker.GetSession());
        return store.GetHitRuleNames();
    }
    std::string Restart() {
        RuleStore next(link.settings);
        next.ReloadRules(link.settings);
        return next.GetHitRuleNames();
    }

    std::string DataFiles() const {
        std::string names;
        for (const std::string& name : link.folder.Files()) {
            if (!name.ends_with("index.dat") && !name.ends_with(".lock")) names += name + ' ';
        }
        return names;
    }

    standin::Center center;
    standin::RuleSets& sets = center.Service<standin::RuleSets>();
    test::CenterLink link{center};
    RuleStore store{link.settings};
};

TEST_F(RuleStoreTest, TheScannerDropsAnUnlistedSetAtOnceAndTheOthersWithTheNextDownload) {
    for (const char* key : {"b", "a"}) {
        sets.Publish(Family::Fixed, key, Fixed("1", key, 4));
        sets.Publish(Family::Scanner, key, Scanner("1", std::string("s") + key));
    }
    EXPECT_EQ(Synchronize(), "a,b,sa,sb,");
    EXPECT_EQ(link.folder.Read("drav_findex.dat"), "a1: 4,1\r\nb1: 4,1\r\n");
    EXPECT_EQ(link.folder.Read("drav_index.dat"), "a1: 1\r\nb1: 1\r\n");

    const auto snapshot = store.Current();
    Synchronize();
    EXPECT_EQ(store.Current(), snapshot);

    sets.Withdraw(Family::Fixed, "a");
    sets.Withdraw(Family::Scanner, "a");
    EXPECT_EQ(Synchronize(), "a,b,sb,");
    sets.Publish(Family::Fixed, "b", Fixed("2", "c"));
    EXPECT_EQ(Synchronize(), "c,sb,");
    EXPECT_EQ(DataFiles(), "drav_b1r.dat drav_b2f.dat ");
}

TEST_F(RuleStoreTest, ASetNamedLongerThan200CharactersIsRefusedAndLeavesNoFile) {
    const std::string longest(199, 'k'), tooLong(200, 'm');
    sets.Publish(Family::Fixed, longest, Fixed("1", "kept"));
    sets.Publish(Family::Fixed, tooLong, Fixed("1", "refused"));
    EXPECT_EQ(Synchronize(), "kept,");
    EXPECT_EQ(DataFiles(), "drav_" + longest + "1f.dat ");
}

TEST_F(RuleStoreTest, ASpoiledInstanceIsLeftOutAndLeavesNoFile) {
    const standin::RuleSet good = Fixed("1", "bad");
    const standin::RuleSet spoiled[] = {
        {"1", good.headers, ""},
        {"1", "", good.data},
        {"1", "ScanMode: 1\r\nRuleDataID: 1\r\n", good.data},
        {"1", "RuleDataID: 1/../../x\r\nScanMode: 1\r\n", good.data},
        {"1", "RuleDataID: " + std::string(300, 'x') + "\r\nScanMode: 1\r\n", good.data},
        {"1", good.headers, good.data.substr(0, good.data.size() - 9)},
        Fixed("1", "bad", 7),
        {"1", good.headers, standin::Gzip(std::string(kMaxRuleDataSize + 1, '\n'))},
    };
    sets.Publish(Family::Fixed, "good", Fixed("1", "good"));
    for (const standin::RuleSet& set : spoiled) {
        sets.Publish(Family::Fixed, "bad", set);
        sets.Publish(Family::Scanner, "bad", set);
        EXPECT_EQ(Synchronize(), "good,") << set.headers;
        EXPECT_EQ(DataFiles(), "drav_good1f.dat ") << set.headers;
    }
}

// Each of a run of one-word records reads on to the fields of the last, and so the set would read more than four times
// its text.
TEST_F(RuleStoreTest, ASetWhoseRecordsReadTooMuchOfItsTextIsRefusedAndTheOthersStay) {
    test::TraceReader trace;
    std::vector<std::string> run(8, "w;");
    run.push_back("w,run,1,0,0,1");
    sets.Publish(Family::Fixed, "good", Fixed("1", "good"));
    sets.Publish(Family::Fixed, "run", RecordSet("1", 1, run));
    sets.Publish(Family::Compound, "run", RecordSet("1", 1, run));
    EXPECT_EQ(Synchronize(), "good,");
    for (const char* family : {"CFixRuleInstances", "CCompoundRuleInstances"})
        EXPECT_TRUE(trace.WaitFor(std::string(family) + "::LoadInstances() - Instance run1 reads ")) << family;
    EXPECT_THAT(trace.Text(), testing::HasSubstr(" bytes of records, more than 4 for each: the instance is refused"));
}

// Every record's pattern, a thousand optional groups, compiles to the same size; records without one fill the budget
// up to less than a rule in one set, and the other has one record more. The budget is twice the largest set that the
// Center may send.
TEST_F(RuleStoreTest, AnEvalSetWhoseRulesTakeMoreThan128MiBIsRefusedAndTheOthersStay) {
    constexpr uint64_t kBudget = uint64_t{128} << 20;
    std::string pattern;
    for (int group = 0; group < 1000; ++group) pattern += "(a)?";
    // Each of these rules also holds the name of the header that it reads.
    const size_t headerName = sizeof(std::string) + std::string_view("Subject").size();
    const size_t eachWithPattern = kwb::CPCRE(pattern).CompiledSize() + sizeof(EvalRule) + headerName;
    const size_t fitting = kBudget / eachWithPattern;
    // Rules without a pattern take room too: these push the set over what its patterns alone leave.
    const size_t withoutPattern = (kBudget - fitting * eachWithPattern) / sizeof(EvalRule) + 1;
    const auto records = [&](const std::string& prefix, size_t count, size_t plain) {
        std::vector<std::string> lines;
        for (size_t rule = 0; rule < count; ++rule)
            lines.push_back("REGEX_HEADER_HANDLER," + pattern + ",Subject," + prefix + std::to_string(rule) +
                            ",1,0,0,1,z");
        for (size_t rule = 0; rule < plain; ++rule)
            lines.push_back("HEADER_EXISTS_HANDLER,X,," + prefix + "P" + std::to_string(rule) + ",1,0,0,1,z");
        return lines;
    };
    // A pattern refused for what it compiles to counts as the most that it may take: 4 KiB and 128 bytes a byte.
    const std::string refusedPattern = "(?:ab){600}";
    const size_t eachRefused = 4096 + 128 * refusedPattern.size() + sizeof(EvalRule) + headerName;
    std::vector<std::string> refused = records("R", fitting, 0);
    for (size_t rule = 0; rule <= (kBudget - fitting * eachWithPattern) / eachRefused; ++rule)
        refused.push_back("REGEX_HEADER_HANDLER," + refusedPattern + ",Subject,RR" + std::to_string(rule) +
                          ",1,0,0,1,z");
    test::TraceReader trace;
    sets.Publish(Family::Eval, "fits", RecordSet("1", 0, records("F", fitting, withoutPattern - 1)));
    sets.Publish(Family::Eval, "over", RecordSet("1", 0, records("O", fitting, withoutPattern)));
    sets.Publish(Family::Eval, "refused", RecordSet("1", 0, refused));

    const std::string names = Synchronize();
    EXPECT_THAT(names, testing::HasSubstr(",F" + std::to_string(fitting - 1) + ","));
    EXPECT_THAT(names, testing::Not(testing::HasSubstr("O0,")));
    EXPECT_THAT(names, testing::Not(testing::HasSubstr("R0,")));
    EXPECT_EQ(link.folder.Read("drav_eindex.dat"), "fits1: 0,1\r\n");
    const size_t overRules = fitting + withoutPattern;
    EXPECT_TRUE(trace.WaitFor("CEvalRuleInstances::LoadInstances() - Instance over1 needs " +
                              std::to_string(fitting * eachWithPattern + withoutPattern * sizeof(EvalRule)) +
                              " bytes for its first " + std::to_string(overRules) +
                              " rules, more than 134217728: the instance is refused"));
}

// Each header name that a rule reads is a string of its own: a list of five million one-letter names, 15 MB of
// record, would take 160 MB, and so passes the budget of its set.
TEST_F(RuleStoreTest, AnEvalSetWhoseHeaderNamesTakeMoreThan128MiBIsRefused) {
    std::string names;
    for (int name = 0; name < 5'000'000; ++name) names += "a\\,";
    names += "a";
    sets.Publish(Family::Eval, "names", RecordSet("1", 0, {"REGEX_HEADER_HANDLER,x," + names + ",N,1,0,0,1,z"}));
    sets.Publish(Family::Eval, "plain", RecordSet("1", 0, {"REGEX_HEADER_HANDLER,x,Subject,P,1,0,0,1,z"}));
    EXPECT_EQ(Synchronize(), "P,");
    EXPECT_EQ(link.folder.Read("drav_eindex.dat"), "plain1: 0,1\r\n");
}

// A rule of a short record takes some hundreds of bytes, so that a set of such records, which the Center may send up
// to 64 MiB of, would take ten or twenty times that. Sets of rules that take `each` bytes are kept up to 128 MiB: one
// that takes just that much stays, and one of a rule more is refused with a trace from `loader`.
void ExpectSetsRefusedPast128MiB(RuleStoreTest& fixture, Family family, std::string_view firstField, size_t each,
                                 const std::string& loader, const std::string& index) {
    constexpr size_t kBudget = size_t{128} << 20;
    const size_t fitting = kBudget / each;
    const auto nameOf = [](char prefix, size_t rule) {
        const std::string number = std::to_string(rule);
        return prefix + std::string(kShortNameLength - 1 - number.size(), '0') + number;
    };
    const auto records = [&](char prefix, size_t count) {
        std::vector<std::string> lines;
        for (size_t rule = 0; rule < count; ++rule)
            lines.push_back(std::string(firstField) + ',' + nameOf(prefix, rule) + ",1,0,0,1");
        return lines;
    };
    test::TraceReader trace;
    fixture.Sets().Publish(family, "fits", RecordSet("1", 1, records('F', fitting)));
    fixture.Sets().Publish(family, "over", RecordSet("1", 1, records('O', fitting + 1)));

    const std::string names = fixture.Synchronize();
    EXPECT_THAT(names, testing::HasSubstr("," + nameOf('F', fitting - 1) + ","));
    EXPECT_THAT(names, testing::Not(testing::HasSubstr(nameOf('O', 0))));
    EXPECT_EQ(fixture.Folder().Read(index), "fits1: 1,1\r\n");
    EXPECT_TRUE(trace.WaitFor(loader + "::LoadInstances() - Instance over1 needs " +
                              std::to_string((fitting + 1) * each) + " bytes for its first " +
                              std::to_string(fitting + 1) + " rules, more than 134217728: the instance is refused"));
}

// Besides itself, a fixed-string rule takes 96 bytes, and each byte of its name and pattern counts twice.
TEST_F(RuleStoreTest, AFixedSetWhoseRulesTakeMoreThan128MiBIsRefused) {
    ExpectSetsRefusedPast128MiB(*this, Family::Fixed, "a", sizeof(CRuleInfo) + 96 + 2 * (kShortNameLength + 1),
                                "CFixRuleInstances", "drav_findex.dat");
}

// A compound rule is held twice, as a rule of its set and compiled among the rules of all engines: besides both, it
// takes 240 bytes, each byte of its name four and of its expression one, and its program a command for each of the two
// numbers and the operator.
TEST_F(RuleStoreTest, ACompoundSetWhoseRulesTakeMoreThan128MiBIsRefused) {
    constexpr std::string_view kExpression = "(1+1)";
    ExpectSetsRefusedPast128MiB(*this, Family::Compound, kExpression,
                                sizeof(CompoundRule) + sizeof(secondengine::Rule) + 240 + 4 * kShortNameLength +
                                    kExpression.size() + 3 * sizeof(secondengine::MetaRuleNode),
                                "CCompoundRuleInstances", "drav_cindex.dat");
}

// A data file holds the records of the largest set behind the 84 bytes of their digest line; an index, two lines of
// the longest name for each of the 4,096 sets that a list may name. Both are read at that size, and refused a byte
// later before they are read.
TEST_F(RuleStoreTest, TheLargestRuleFilesAreReadAndLongerOnesRefused) {
    constexpr size_t kLargestRecords = size_t{64} << 20;
    const RuleFiles files(kFixedFamily, *link.settings);
    ASSERT_TRUE(files.WriteRecords("big", 1, standin::Gzip(std::string(kLargestRecords, 'r'))));
    const std::string dataPath = files.DataPath("big");
    ASSERT_EQ(std::filesystem::file_size(dataPath), kLargestRecords + 84);
    EXPECT_EQ(files.ReadRecords("big", 1).size(), kLargestRecords);
    std::ofstream(dataPath, std::ios::binary | std::ios::app) << 'r';
    EXPECT_THAT([&] { files.ReadRecords("big", 1); },
                testing::ThrowsMessage<kwb::CFile::CException>(testing::HasSubstr("file too large")));

    std::string index;
    for (int line = 0; line < 2 * 4096; ++line) {
        const std::string number = std::to_string(line);
        index += std::string(200 - number.size(), 'n') + number + ": -2147483648,0\r\n";
    }
    ASSERT_EQ(index.size(), 1'777'664u);
    link.folder.Write("drav_findex.dat", index);
    EXPECT_EQ(files.ReadIndex().value_or(std::vector<IndexLine>()).size(), 2 * 4096u);
    link.folder.Write("drav_findex.dat", index + "\n");
    EXPECT_FALSE(files.ReadIndex().has_value());
}

TEST_F(RuleStoreTest, AListThatNamesTooManySetsIsRefusedWhole) {
    constexpr size_t kMost = 4096;
    sets.Publish(Family::Fixed, "good", Fixed("1", "good"));
    for (const size_t named : {kMost + 1, kMost}) {
        // Repeats and empty entries name no further set.
        std::string keys = "good\\,1,good\\,1,,,";
        for (size_t i = 1; i < named; ++i) keys += ",k" + std::to_string(i) + "\\,1";
        center.Handle(standin::Op::GetFixRuleSetList, [&](standin::Call& call) {
            call.in.Text16();
            call.out.Text32("status: ok\r\nkeys: " + keys + "\r\n");
        });
        const size_t fetchedBefore = sets.FetchCount();
        EXPECT_EQ(Synchronize(), named == kMost ? "good," : "") << named;
        EXPECT_EQ(sets.FetchCount() - fetchedBefore, named == kMost ? named : 0) << named;
    }
}

// Each entry is an escaped list of its own, of the key and then the identifier, whose blanks around them do not count;
// the name of the set is the key followed by the identifier.
TEST_F(RuleStoreTest, AListEntryGivesItsKeyAndIdentifierUnescapedAndTrimmed) {
    const std::string blanks(30'000, ' ');
    const struct {
        std::string entry;
        std::string listed;  // name=key;
    } cases[] = {
        {"a\\,1", "a1=a;"},
        {" a \\, 1 \\,more\\,fields ", "a1=a;"},
        {"a\\\\\\,b\\,1", "a,b1=a,b;"},
        {"a\\\\", "a=a;"},
        {blanks + "k" + blanks + "\\," + blanks + "1" + blanks, "k1=k;"},
        {"k" + blanks + "x\\,1", ""},
        {"k\\," + blanks + "1" + blanks + "x", ""},
        {std::string(199, 'k') + "\\,1", std::string(199, 'k') + "1=" + std::string(199, 'k') + ";"},
        {std::string(200, 'k') + "\\,1", ""},
    };
    for (const auto& c : cases) {
        center.Handle(standin::Op::GetFixRuleSetList, [&](standin::Call& call) {
            call.in.Text16();
            call.out.Text32("status: ok\r\nkeys: " + c.entry + "\r\n");
        });
        const auto listing = RuleFetcher(kFixedFamily, *link.broker.GetSession()).GetRuleSetList().listing;
        ASSERT_TRUE(listing.has_value());
        std::string listed;
        for (const auto& [name, key] : *listing) listed += name + "=" + key + ";";
        EXPECT_EQ(listed, c.listed) << c.entry.substr(0, 40);
    }
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Each entry of a list whose name is refused is traced up to the tenth, and one more line counts the rest.
TEST_F(RuleStoreTest, AListOfManyEntriesWithoutANameTakesAFewTraceLines) {
    const struct {
        standin::Op list;
        const char* logClass;
        const char* traced;
    } families[] = {
        {standin::Op::GetFixRuleSetList, "CFixRuleInstances", "CFixRuleInstances::DownLoadRuleInstance() - Failed\n"},
        {standin::Op::GetRuleSetList, "rules::ragel::Instances",
         "loading rule instance  failed: invalid instance name\n"},
    };
    sets.Publish(Family::Fixed, "good", Fixed("1", "good"));
    sets.Publish(Family::Scanner, "good", Scanner("1", "scanned"));
    for (const size_t empty : {10, 1'000}) {
        for (const auto& family : families) {
            // The set, then `empty` entries: the last one ends the line.
            center.Handle(family.list, [empty](standin::Call& call) {
                call.in.Text16();
                call.out.Text32("status: ok\r\nkeys: good\\,1," + std::string(empty - 1, ',') + "\r\n");
            });
        }
        test::TraceReader trace;
        EXPECT_EQ(Synchronize(), "good,scanned,") << empty;
        kwb::KwbTrace("synchronised");
        ASSERT_TRUE(trace.WaitFor("synchronised"));
        const std::string text = trace.Text();
        for (const auto& family : families) {
            EXPECT_EQ(Occurrences(text, family.traced), 10u) << family.logClass << " " << empty;
            const std::string counted = std::string(family.logClass) +
                                        "::GetRuleSetList() - 990 more entries with an invalid instance name were "
                                        "left out\n";
            EXPECT_EQ(Occurrences(text, counted), empty == 1'000 ? 1u : 0u) << family.logClass << " " << empty;
        }
        EXPECT_EQ(Occurrences(text, " more entries with an "), empty == 1'000 ? 2u : 0u) << empty;
    }
}

TEST_F(RuleStoreTest, ASetIsIndexedUnderTheVersionThatArrived) {
    standin::RuleSet set = Fixed("2 ", "a");
    set.version = "1";
    sets.Publish(Family::Fixed, "k", set);
    EXPECT_EQ(Synchronize(), "a,");
    EXPECT_EQ(DataFiles(), "drav_k2f.dat ");
}

TEST_F(RuleStoreTest, AFailureInMidCyclePublishesWhatWasDoneWithAllTheRest) {
    sets.Publish(Family::Fixed, "k", Fixed("1", "f"));
    sets.Publish(Family::Compound, "k", RecordSet("1", 1, {"(f),c,1,0,0,1"}));
    EXPECT_EQ(Synchronize(), "c,f,");

    sets.Publish(Family::Scanner, "k", Scanner("1", "s"));
    center.Script({.op = standin::Op::GetFixRuleSetList, .opStatus = 7});
    EXPECT_EQ(Synchronize(), "c,f,s,");
    center.Script({.op = standin::Op::GetRuleSetList, .replyBody = std::string(4, '\0')});
    EXPECT_EQ(Synchronize(), "c,f,s,");

    sets.Publish(Family::Fixed, "k", Fixed("2", "g"));
    {
        const test::FullDisk fullDisk(8);
        EXPECT_EQ(Synchronize(), "c,f,s,");
    }
    EXPECT_EQ(Restart(), "c,f,s,");
    EXPECT_EQ(Synchronize(), "g,s,");
}

TEST_F(RuleStoreTest, AListAndInstanceHeadersThatOpenWithAnEmptyLineGiveTheRulesOfIntactOnes) {
    const std::pair<Family, standin::RuleSet> published[] = {
        {Family::Fixed, Fixed("1", "f")},
        {Family::Compound, RecordSet("1", 1, {"(f),c,1,0,0,1"})},
        {Family::Scanner, Scanner("1", "s")},
    };
    for (auto [family, set] : published) {
        sets.SetListLead(family, "\r\n");
        set.headers.insert(0, "\r\n");
        sets.Publish(family, "k", set);
    }
    EXPECT_EQ(Synchronize(), "c,f,s,");
}

TEST_F(RuleStoreTest, LoadingRepairsTheIndexAndADamagedSetIsFetchedAgain) {
    sets.Publish(Family::Fixed, "k", Fixed("1", "f"));
    sets.Publish(Family::Scanner, "k", Scanner("1", "s"));
    Synchronize();
    link.folder.Write("drav_k1r.dat", "damaged");
    link.folder.Write("drav_droppedf.dat", "");
    link.folder.Write("drav_stuckf.dat/cannot be deleted", "");
    link.folder.Write("drav_findex.dat", "missing: 1,1\ndropped: 1,0\nstuck: 2,01\nk1: 1 , 1\n");

    RuleStore restarted(link.settings);
    restarted.ReloadRules(link.settings);
    EXPECT_EQ(restarted.GetHitRuleNames(), "f,");
    EXPECT_EQ(link.folder.Read("drav_findex.dat"), "k1: 1,1\r\nstuck: 2,0\r\n");
    EXPECT_EQ(DataFiles(), "drav_k1f.dat drav_stuckf.dat/cannot be deleted ");
    EXPECT_TRUE(restarted.IsRefetchDue());

    restarted.SynchronizeRules(*link.broker.GetSession());
    EXPECT_FALSE(restarted.IsRefetchDue());
    EXPECT_EQ(restarted.GetHitRuleNames(), "f,s,");
    EXPECT_EQ(Restart(), "f,s,");
    EXPECT_FALSE(store.IsRefetchDue());
}

// RC4 with the digest of a family's pass phrase, which enciphers and deciphers alike.
std::string Encipher(const std::string& passPhrase, std::string_view bytes) {
    return kwb::CRC4(kwb::KWBMD5::ComputeBytes(passPhrase)).Apply(bytes);
}

// Files of an earlier release hold the enciphered records alone.
TEST_F(RuleStoreTest, ADataFileWithoutItsDigestIsReadOnceAndWrittenAgainWithIt) {
    const struct {
        Family family;
        const char* file;
        std::string SecretsConfig::*key;
    } families[] = {
        {Family::Fixed, "drav_k1f.dat", &SecretsConfig::ruleFileKey},
        {Family::Eval, "drav_k1e.dat", &SecretsConfig::evalRuleFileKey},
    };
    sets.Publish(Family::Fixed, "k", Fixed("1", "f"));
    sets.Publish(Family::Eval, "k", RecordSet("1", 0, {"REGEX_HEADER_HANDLER,(?i)text,Subject,e,1,0,0,1,z"}));
    ASSERT_EQ(Synchronize(), "e,f,");
    const size_t fetched = sets.FetchCount();
    for (const auto& family : families) {
        const std::string& key = link.settings->Config().secrets.*family.key;
        const std::string text = Encipher(key, link.folder.Read(family.file));
        ASSERT_TRUE(text.starts_with("X-Records-SHA256: ")) << family.file;
        link.folder.Write(family.file, Encipher(key, text.substr(text.find('\n') + 1)));
    }

    EXPECT_EQ(Restart(), "e,f,");
    EXPECT_EQ(sets.FetchCount(), fetched);
    for (const auto& family : families) {
        const std::string text = Encipher(link.settings->Config().secrets.*family.key, link.folder.Read(family.file));
        EXPECT_TRUE(text.starts_with("X-Records-SHA256: ")) << family.file;
    }
    EXPECT_EQ(Restart(), "e,f,");

    // Without a record it is no set of any release, and is fetched again.
    link.folder.Write("drav_k1f.dat", Encipher(link.settings->Config().secrets.ruleFileKey, "x-other: text\r\n"));
    EXPECT_EQ(Restart(), "e,");
    EXPECT_EQ(Synchronize(), "e,f,");
    EXPECT_EQ(sets.FetchCount(), fetched + 1);
}

TEST_F(RuleStoreTest, AnIndexThatGivesASetAnotherScanModeLoadsItNotAndItIsFetchedAgain) {
    sets.Publish(Family::Fixed, "k", Fixed("1", "f"));
    Synchronize();
    ASSERT_EQ(link.folder.Read("drav_findex.dat"), "k1: 1,1\r\n");
    link.folder.Write("drav_findex.dat", "k1: 3,1\r\n");

    EXPECT_EQ(Restart(), "");
    EXPECT_EQ(DataFiles(), "");
    EXPECT_EQ(Synchronize(), "f,");
    EXPECT_EQ(link.folder.Read("drav_findex.dat"), "k1: 1,1\r\n");
    EXPECT_EQ(Restart(), "f,");
}

TEST_F(RuleStoreTest, AScannerFileThatIsAlreadyThereIsKeptOnlyIfItLoads) {
    sets.Publish(Family::Scanner, "k", Scanner("1", "s"));
    const std::string path = link.folder.Path("drav_k1r.dat");
    rules::ragel::WriteRuleDataFile(path, {"1", "1", "other\\,1\\,0\\,0\\,1", ""},
                                    standin::BuildScannerTables({"text"}).Encode());
    const std::string theirs = link.folder.Read("drav_k1r.dat");
    const std::pair<std::string, const char*> cases[] = {
        {theirs, "other,"},
        {theirs.substr(0, theirs.size() - 1), "s,"},
        {theirs.substr(0, theirs.size() - 4) + "\x7F\x7F\x7F\x7F", "s,"},  // an action list beyond its table
    };
    for (const auto& [file, rules] : cases) {
        link.folder.Write("drav_k1r.dat", file);
        RuleStore fresh(link.settings);
        fresh.SynchronizeRules(*link.broker.GetSession());
        EXPECT_EQ(fresh.GetHitRuleNames(), rules) << &file - &cases[0].first;
    }
}

TEST_F(RuleStoreTest, SettingsThatOnlyTheCenterKnowsApplyFromTheFirstSynchronisation) {
    center.Service<standin::Login>().Set("X-LocalViewCustomRulesEnabled", "1");
    center.Service<standin::Login>().Set("X-MaxScanFixRule_2", "77");
    link.folder.Write("customRules/mine", "raw L text\n");
    store.ReloadRules(link.settings);
    EXPECT_EQ(store.GetHitRuleNames(), "");
    EXPECT_EQ(Synchronize(), "BLACK_FROM,BLACK_FROM_RCVD,L,WHITE_FROM,WHITE_FROM_RCVD,");
    EXPECT_EQ(store.Current()->fixed.Find(2)->MaxScan(), 77u);
}

TEST_F(RuleStoreTest, LocalRuleFilesAreDownloadedOncePerEngine) {
    standin::DownloadServer server;
    server.Publish("/wide", "uri Wide a\n");
    server.Publish("/own", "uri Own b\n");
    const auto settings = CSettings::Create(
        "LocalViewEnabled=1;LocalViewCustomRulesEnabled=1;SWCustomRulesDistributionURL=" + server.Url("/wide") +
        ";LocalCustomRulesDistributionURL=" + server.Url("/own") + ';' + center.Config() +
        ";TempDir=" + link.folder.Path());
    link.folder.Write("customRules/CustomRules.txt.6B2F01.tmp", "uri Partial c\n");
    link.folder.Write("customRules/CustomRules.txt.more", "uri Plain d\n");
    for (int reloads = 0; reloads < 3; ++reloads) store.ReloadRules(settings);
    store.Stop();

    EXPECT_THAT(store.GetHitRuleNames(), testing::HasSubstr("Own,Plain,WHITE_FROM,WHITE_FROM_RCVD,Wide,"));
    EXPECT_EQ(link.folder.Read("customRules/CustomRules.txt"), "uri Own b\n");
    EXPECT_LE(server.Requests("/own").size(), 2u);  // the second is its thread's first look
}

}  // namespace
}  // namespace VORNSDK

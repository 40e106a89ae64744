#include "rules/store/rule_store.hpp"

#include "rules/store/rule_fetcher.hpp"
#include "rules/store/rule_files.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "kwb/base/digest.hpp"
#include "kwb/base/rc4.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/text/fgrep_automaton.hpp"
#include "kwb/text/pcre.hpp"
#include "rules/common/loading.hpp"
#include "rules/compound/compound_rule_set.hpp"
#include "rules/eval/eval_rule.hpp"
#include "rules/eval/eval_rule_set.hpp"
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
#include "tests/support/host_log.hpp"
#include "tests/support/resident_memory.hpp"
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

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Each record takes the 15 bytes of its line besides itself.
constexpr size_t kLineBytes = std::string_view("x-prf-class: \r\n").size();

std::string NumberedName(char prefix, size_t rule, size_t length = kShortNameLength) {
    const std::string number = std::to_string(rule);
    return prefix + std::string(length - 1 - number.size(), '0') + number;
}

// Sets that the Center really sends, of ordinary records, are kept, and their synchronisation adds to the process at
// most 24 (fixed strings), 40 (eval rules) or 16 (compound rules) times their records at its peak.
TEST_F(RuleStoreTest, LargeSetsOfOrdinaryRecordsAreKeptWithinAFewTimesTheirSize) {
    SKIP_WHERE_FREED_MEMORY_IS_KEPT();
    const struct {
        Family family;
        char prefix;  // of the names of its rules
        size_t rules;
        std::function<std::string(size_t)> record;
        double mostPerRecordByte;
    } cases[] = {
        {Family::Fixed, 'F', 600'000,
         [](size_t i) { return "offer " + NumberedName('w', i, 16) + " now," + NumberedName('F', i, 12) + ",4,2,0,1"; },
         24},
        {Family::Eval, 'E', 100'000,
         [](size_t i) {
             return "REGEX_HEADER_HANDLER,(?i)\\b" + NumberedName('w', i, 12) + "\\s+(?:offer|deal)\\b,Subject," +
                    NumberedName('E', i, 12) + ",3,2,0,1.5,z";
         },
         40},
        {Family::Compound, 'C', 300'000,
         [](size_t i) { return "(1.5 + 2 > 3)," + NumberedName('C', i, 14) + ",3,2,0,1"; }, 16},
    };
    for (const auto& c : cases) {
        std::vector<std::string> records;
        size_t recordBytes = 0;
        for (size_t i = 0; i < c.rules; ++i) {
            records.push_back(c.record(i));
            recordBytes += records.back().size() + kLineBytes;
        }
        sets.Publish(c.family, "big", RecordSet("1", c.family == Family::Eval ? 0 : 1, records));
        records = {};
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        const std::string names = Synchronize();
        const double added = (test::PeakResidentMegabytes() - before) * (1 << 20);
        EXPECT_EQ(Occurrences("," + names, std::string(",") + c.prefix), c.rules) << recordBytes;
        EXPECT_LT(added, c.mostPerRecordByte * static_cast<double>(recordBytes)) << recordBytes;
        std::cout << "set of " << recordBytes << " bytes of records adds " << added / recordBytes
                  << " times that, holds " << (test::ResidentMegabytes() - before) * (1 << 20) / recordBytes << "\n";
        // A set of the family that is not the scanner's goes only once another comes.
        sets.Withdraw(c.family, "big");
        sets.Publish(c.family, "small", RecordSet("1", c.family == Family::Eval ? 0 : 1, {c.record(0)}));
        Synchronize();
    }
}

// An eval set of short header patterns made to take nearly forty times its records is kept only where its rules,
// with all that holds them, stay within that at the peak of its synchronisation.
TEST_F(RuleStoreTest, AnEvalSetNearItsBudgetIsKeptOnlyWithinFortyTimesItsRecords) {
    SKIP_WHERE_FREED_MEMORY_IS_KEPT();
    constexpr size_t kRules = 100'000;
    const struct {
        int repeats;  // of the group of each pattern
        bool kept;
    } cases[] = {{100, true}, {160, false}};
    for (const auto& c : cases) {
        std::vector<std::string> records;
        size_t recordBytes = 0;
        for (size_t i = 0; i < kRules; ++i) {
            records.push_back("REGEX_HEADER_HANDLER,(?:ab){" + std::to_string(c.repeats) + "}" +
                              NumberedName('w', i, 8) + ",Subject," + NumberedName('E', i, 12) + ",3,2,0,1.5,z");
            recordBytes += records.back().size() + kLineBytes;
        }
        sets.Publish(Family::Eval, "near", RecordSet(std::to_string(c.repeats), 0, records));
        records = {};
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        const std::string names = Synchronize();
        const double added = (test::PeakResidentMegabytes() - before) * (1 << 20);
        EXPECT_EQ(Occurrences("," + names, ",E"), c.kept ? kRules : 0) << c.repeats;
        if (Occurrences("," + names, ",E") > 0) {
            EXPECT_LT(added, 40.0 * static_cast<double>(recordBytes)) << c.repeats;
        }
        sets.Withdraw(Family::Eval, "near");
        sets.Publish(Family::Eval, "small",
                     RecordSet(std::to_string(c.repeats), 0, {"REGEX_HEADER_HANDLER,x,Subject,S,1,0,0,1,z"}));
        Synchronize();
    }
}

// A set whose rules take more than 128 MiB and more than `perRecordByte` for each byte of its records is refused, and
// is not fetched again while the Center lists it: the host hears of it once. `record` gives the record of a rule of a
// name, with bytes of padding that no rule reads.
struct RefusedShape {
    const char* shape;
    Family family;
    const char* logClass;
    const char* index;
    uint64_t perRecordByte;
    std::function<std::string(const std::string& name, size_t padding)> record;
    size_t nameLength;
    size_t weight;  // of each rule
    size_t fitsRules, fitsPadding;
    size_t overRules, overPadding;
};

void ExpectRefusedPastItsBudget(RuleStoreTest& fixture, const RefusedShape& c) {
    constexpr uint64_t kAllowance = uint64_t{128} << 20;
    test::HostLog log;
    const auto records = [&](char prefix, size_t rules, size_t padding, uint64_t& recordBytes) {
        std::vector<std::string> lines;
        recordBytes = 0;
        for (size_t rule = 0; rule < rules; ++rule) {
            lines.push_back(c.record(NumberedName(prefix, rule, c.nameLength), padding));
            recordBytes += lines.back().size() + kLineBytes;
        }
        return lines;
    };
    uint64_t fitsBytes = 0, overBytes = 0;
    const std::string fits = std::string("fits-") + c.shape, over = std::string("over-") + c.shape;
    fixture.Sets().Publish(c.family, fits, RecordSet("1", 1, records('F', c.fitsRules, c.fitsPadding, fitsBytes)));
    fixture.Sets().Publish(c.family, over, RecordSet("1", 1, records('O', c.overRules, c.overPadding, overBytes)));
    const uint64_t budget = std::max(kAllowance, c.perRecordByte * overBytes);
    ASSERT_LE(c.fitsRules * c.weight, std::max(kAllowance, c.perRecordByte * fitsBytes)) << c.shape;
    ASSERT_GT(c.overRules * c.weight, budget) << c.shape;

    const auto registered = [&](const std::string& name) {
        return fixture.store.Current()->secondEngine->Rules().Find(name).has_value();
    };
    fixture.Synchronize();
    EXPECT_TRUE(registered(NumberedName('F', c.fitsRules - 1, c.nameLength))) << c.shape;
    EXPECT_FALSE(registered(NumberedName('O', 0, c.nameLength))) << c.shape;
    EXPECT_THAT(fixture.Folder().Read(c.index), testing::HasSubstr(fits + "1: 1,1\r\n")) << c.shape;
    EXPECT_THAT(fixture.Folder().Read(c.index), testing::Not(testing::HasSubstr(over))) << c.shape;
    const size_t overRules = budget / c.weight + 1;
    EXPECT_EQ(log.CountStartingWith(std::string(c.logClass) + "::LoadInstances() - Instance " + over + "1 needs " +
                                    std::to_string(overRules * c.weight) + " bytes for its first " +
                                    std::to_string(overRules) + " rules, more than " + std::to_string(budget) +
                                    ": the instance is refused"),
              1u)
        << c.shape;

    const size_t fetched = fixture.Sets().FetchCount();
    fixture.Synchronize();
    fixture.Synchronize();
    EXPECT_EQ(fixture.Sets().FetchCount(), fetched) << c.shape;
    EXPECT_EQ(log.CountStartingWith(std::string(c.logClass) + "::LoadInstances() - Instance " + over + "1 "), 1u)
        << c.shape;
    fixture.Sets().Publish(c.family, over, RecordSet("2", 1, {c.record("again" + std::to_string(c.overRules), 0)}));
    fixture.Synchronize();
    EXPECT_TRUE(registered("again" + std::to_string(c.overRules))) << c.shape;
}

// An eval rule is held with its texts, its compiled pattern and what that takes besides, and again among the rules of
// all engines.
size_t EvalRuleWeight(const std::string& record) {
    const EvalRule rule = *ParseEvalRecord(record);
    return sizeof(EvalRule) + sizeof(secondengine::Rule) + EvalInstanceRules::kBytesBesidesRule +
           EvalInstanceRules::kNameCopies * rule.name.size() + rule.handlerName.size() + rule.firstArgument.size() +
           rule.secondArgument.size() + EvalInstanceRules::kBytesBesidesPattern + rule.pattern->CompiledSize();
}

// A header pattern of this shape, a "within 500 words", compiles to about 115 kB: some thousand such rules fit in the
// allowance whatever the size of their set. A pattern of a group repeated 300 times takes some 4 kB for its 11 bytes,
// more than 40 times its record.
TEST_F(RuleStoreTest, AnEvalSetIsRefusedOnlyPast128MiBAndFortyTimesItsRecords) {
    const std::string within = "(?:\\w+\\W+){0,500}unsubscribe";
    const std::string repeated = "(?:ab){300}";
    // The last field is read by no rule.
    const auto uriRule = [](const std::string& pattern) {
        return [pattern](const std::string& name, size_t padding) {
            return "REGEX_URI_HANDLER," + pattern + "," + name + ",1,0,0,1," + std::string(padding, 'p');
        };
    };
    const size_t withinWeight = EvalRuleWeight(uriRule(within)(NumberedName('F', 0), 0));
    const size_t repeatedWeight = EvalRuleWeight(uriRule(repeated)(NumberedName('F', 0), 0));
    const size_t repeatedRecord = uriRule(repeated)(NumberedName('F', 0), 0).size() + kLineBytes;
    // Forty bytes for each byte of a record: padded to just that, it fits.
    const size_t repeatedPadding = (repeatedWeight + 39) / 40 - repeatedRecord;
    const size_t withinFitting = (size_t{128} << 20) / withinWeight;
    const size_t repeatedRules = (size_t{128} << 20) / repeatedWeight * 21 / 20;
    const RefusedShape shapes[] = {
        {"allowance", Family::Eval, "CEvalRuleInstances", "drav_eindex.dat", 40, uriRule(within), kShortNameLength,
         withinWeight, withinFitting, 0, withinFitting + 1, 0},
        {"per-record-byte", Family::Eval, "CEvalRuleInstances", "drav_eindex.dat", 40, uriRule(repeated),
         kShortNameLength, repeatedWeight, repeatedRules, repeatedPadding, repeatedRules, repeatedPadding - 1},
    };
    for (const RefusedShape& shape : shapes) ExpectRefusedPastItsBudget(*this, shape);
}

// A compound rule is held twice, as a rule of its set and compiled among the rules of all engines: besides both, it
// takes 240 bytes, each byte of its name four and of its expression one, and its program a command for each word and
// operator of the expression. A record of one number and empty fields takes more than 16 times its bytes.
TEST_F(RuleStoreTest, ACompoundSetIsRefusedOnlyPast128MiBAndSixteenTimesItsRecords) {
    constexpr size_t kNameLength = 7;
    const size_t weight = sizeof(CompoundRule) + sizeof(secondengine::Rule) + 240 + 4 * kNameLength + 3 +
                          sizeof(secondengine::MetaRuleNode);
    // A field after the score is read by no rule.
    const auto record = [](const std::string& name, size_t padding) {
        return "(1)," + name + ",,,," + (padding ? "," + std::string(padding - 1, 'p') : "");
    };
    const size_t recordBytes = record(NumberedName('F', 0, kNameLength), 0).size() + kLineBytes;
    ASSERT_GT(weight, 16 * recordBytes);
    const size_t rules = (size_t{128} << 20) / weight * 21 / 20;
    const size_t padding = (weight + 15) / 16 - recordBytes;
    const RefusedShape shape = {"compound",
                                Family::Compound,
                                "CCompoundRuleInstances",
                                "drav_cindex.dat",
                                16,
                                record,
                                kNameLength,
                                weight,
                                rules,
                                padding,
                                rules,
                                padding - 1};
    ExpectRefusedPastItsBudget(*this, shape);
}

// Each header name that a rule reads is a string of its own: a list of five million one-letter names, 15 MB of
// record, takes 160 MB, about ten times its record, and so is kept.
TEST_F(RuleStoreTest, AnEvalSetIsWeighedWithTheHeaderNamesOfItsRules) {
    std::string names;
    for (int name = 0; name < 5'000'000; ++name) names += "a\\,";
    names += "a";
    sets.Publish(Family::Eval, "names", RecordSet("1", 0, {"REGEX_HEADER_HANDLER,x," + names + ",N,1,0,0,1,z"}));
    sets.Publish(Family::Eval, "plain", RecordSet("1", 0, {"REGEX_HEADER_HANDLER,x,Subject,P,1,0,0,1,z"}));
    EXPECT_EQ(Synchronize(), "N,P,");
}

// Each rule of a fixed-string set takes 96 bytes besides itself, and each byte of its name and pattern twice, so that
// even the shortest records stay within 24 times their size: such a set is kept whatever its size.
TEST_F(RuleStoreTest, AFixedSetOfTheShortestRecordsIsKept) {
    const size_t weight = sizeof(CRuleInfo) + 96 + 2 * (1 + kShortNameLength);
    const size_t recordBytes = std::string_view("a,F0000000,1,0,0,1").size() + kLineBytes;
    ASSERT_LE(weight, 24 * recordBytes);
    const size_t rules = 2 * (size_t{128} << 20) / weight;
    std::vector<std::string> lines;
    for (size_t rule = 0; rule < rules; ++rule) lines.push_back("a," + NumberedName('F', rule) + ",1,0,0,1");
    sets.Publish(Family::Fixed, "short", RecordSet("1", 1, lines));
    EXPECT_THAT(Synchronize(), testing::HasSubstr("," + NumberedName('F', rules - 1) + ","));
}

// Each of these refusals is heard in the host's log once, however often the store synchronises or rebuilds: a set that
// expands past the largest rule data, a pattern of an eval set that compiles past the ceiling of patterns, fixed
// strings that need more states than an automaton may have, and a set whose download names it with an identifier that
// would make no safe file name.
TEST_F(RuleStoreTest, ARefusalOfASetReachesTheHostsLogOnce) {
    SKIP_WHERE_MEMORY_IS_SHADOWED();
    std::string tooLarge = "(*UTF)(*UCP)(\\w+)";
    for (int i = 0; i < 2000; ++i) tooLarge += "\\w+?\\W*?(?:x)";
    const auto identifiedAs = [](standin::RuleSet set, const std::string& id) {
        set.headers.replace(set.headers.find("RuleDataID: 2") + 12, 1, id);
        return set;
    };
    const struct {
        Family family;
        standin::RuleSet set;
        std::string line;
    } cases[] = {
        {Family::Compound,
         {"1", Fixed("1", "").headers, standin::Gzip(std::string(kMaxRuleDataSize + 1, '\n'))},
         "CCompoundRuleInstances::DownLoadRuleInstance() - Instance over1 expands to more than 67108864 bytes: the "
         "instance is refused"},
        // The first table gives its count: 17 Mi numbers of 4 bytes.
        {Family::Scanner,
         {"1", Scanner("1", "").headers, standin::Gzip(std::string("\x01\x10\0\0\0\0\0\x04", 8))},
         "rules::ragel::Instances::DownLoadRuleInstance() - Instance over1 expands to more than 67108864 bytes: the "
         "instance is refused"},
        {Family::Eval,
         RecordSet(
             "1", 1,
             {"REGEX_URI_HANDLER," + tooLarge + ",large,1,0,0,1,", "REGEX_URI_HANDLER,ordinary,ordinary,1,0,0,1,"}),
         "CEvalRuleInstances::LoadInstances() - Instance over1 has 1 rules whose patterns compile to more than "
         "1048576 bytes: those rules never hit"},
        {Family::Fixed, RecordSet("1", 1, {std::string(kwb::FgrepAutomaton::kMaxStates, 'q') + ",long,1,0,0,1"}),
         "CFixRuleInstances::Compile() - The 2 fixed strings of scan mode 1 need 16777221 states, more than 16777216: "
         "none of them hits"},
        {Family::Fixed, identifiedAs(Fixed("2", "text"), "2/x"),
         "CFixRuleInstances::DownLoadRuleInstance() - Instance over2 came with an identifier that makes no safe file "
         "name: the instance is refused"},
        {Family::Scanner, identifiedAs(Scanner("2", "text"), "2\\x"),
         "rules::ragel::Instances::DownLoadRuleInstance() - Instance over2 came with an identifier that makes no safe "
         "file name: the instance is refused"},
    };
    sets.Publish(Family::Fixed, "kept", Fixed("1", "text"));
    for (const auto& c : cases) {
        test::HostLog log;
        sets.Publish(c.family, "over", c.set);
        Synchronize();
        const size_t fetched = sets.FetchCount();
        Synchronize();
        store.ReloadRules(link.settings);
        Synchronize();
        EXPECT_EQ(sets.FetchCount(), fetched) << c.line;
        EXPECT_EQ(log.CountOf(c.line), 1u) << c.line;
        sets.Withdraw(c.family, "over");
        Synchronize();
    }
}

// A data file holds the records of the largest set behind the 84 bytes of their digest line; an index, two lines of
// the longest name for each of the 4,096 sets that a list may name. Both are read at that size, and refused a byte
// later before they are read.
TEST_F(RuleStoreTest, TheLargestRuleFilesAreReadAndLongerOnesRefused) {
    constexpr size_t kLargestRecords = size_t{64} << 20;
    const RuleFiles files(kFixedFamily, *link.settings);
    ASSERT_EQ(files.WriteRecords("big", 1, standin::Gzip(std::string(kLargestRecords, 'r'))), RuleFiles::Written::Yes);
    const std::string dataPath = files.DataPath("big");
    ASSERT_EQ(std::filesystem::file_size(dataPath), kLargestRecords + 84);
    EXPECT_EQ(files.ReadRecords("big", 1, true).size(), kLargestRecords);
    std::ofstream(dataPath, std::ios::binary | std::ios::app) << 'r';
    EXPECT_THAT([&] { files.ReadRecords("big", 1, true); },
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

// Of a list that names more than 4,096 sets the first 4,096 are kept, on a fresh engine and on a running one, and the
// host hears of the others once, not at every synchronisation.
TEST_F(RuleStoreTest, AListThatNamesTooManySetsKeepsTheFirstOnes) {
    constexpr size_t kMost = 4096;
    test::HostLog log;
    sets.Publish(Family::Fixed, "good", Fixed("1", "good"));
    sets.Publish(Family::Fixed, "new", Fixed("1", "new"));
    const auto list = [&](size_t named, const std::string& last) {
        // Repeats and empty entries name no further set.
        std::string keys = "good\\,1,good\\,1,,,";
        for (size_t i = 1; i < named - 1; ++i) keys += ",k" + std::to_string(i) + "\\,1";
        keys += "," + last + "\\,1,good\\,1,k1\\,1";
        center.Handle(standin::Op::GetFixRuleSetList, [keys](standin::Call& call) {
            call.in.Text16();
            call.out.Text32("status: ok\r\nkeys: " + keys + "\r\n");
        });
    };
    const std::string cut = "CFixRuleInstances::GetRuleSetList() - The Center lists more than 4096 rule sets: ";
    const struct {
        size_t named;
        const char* last;
        const char* names;
        size_t fetched;  // the sets k1 and on are not published, so each is asked for again
        size_t heard;
    } steps[] = {
        {kMost + 1, "new", "good,", kMost, 1},      // the last is left out
        {kMost + 1, "new", "good,", kMost - 1, 1},  // and not heard of again
        {kMost, "new", "good,new,", kMost - 1, 1},
        {kMost + 2, "other", "good,", kMost - 1, 2},
    };
    for (const auto& step : steps) {
        list(step.named, step.last);
        const size_t fetchedBefore = sets.FetchCount();
        EXPECT_EQ(Synchronize(), step.names) << step.named;
        EXPECT_EQ(sets.FetchCount() - fetchedBefore, step.fetched) << step.named;
        EXPECT_EQ(log.CountStartingWith(cut), step.heard) << step.named;
    }
    EXPECT_EQ(log.CountStartingWith(cut + "1 entries after them were left out"), 1u);
    EXPECT_EQ(log.CountStartingWith(cut + "2 entries after them were left out"), 1u);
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
        FetchMemory memory;
        const auto listing = RuleFetcher(kFixedFamily, *link.broker.GetSession(), memory).GetRuleSetList().listing;
        ASSERT_TRUE(listing.has_value());
        std::string listed;
        for (const auto& [name, key] : *listing) listed += name + "=" + key + ";";
        EXPECT_EQ(listed, c.listed) << c.entry.substr(0, 40);
    }
}

// Each entry of a list whose name is refused is traced up to the tenth, and one more line counts the rest. The host
// hears of them once for each count.
TEST_F(RuleStoreTest, AListOfManyEntriesWithoutANameTakesAFewTraceLines) {
    test::HostLog log;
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
        EXPECT_EQ(Synchronize(), "good,scanned,") << empty;
        for (const auto& family : families) {
            EXPECT_EQ(
                log.CountStartingWith(std::string(family.logClass) + "::GetRuleSetList() - " + std::to_string(empty) +
                                      " entries of the list with an invalid instance "
                                      "name were left out"),
                1u)
                << family.logClass << " " << empty;
        }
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

// A bad sector or a stray writer took its digest line and its first record: what is left must not pass for a file of
// an earlier release, nor be given a digest as though it were whole.
TEST_F(RuleStoreTest, ADataFileWhoseStartIsOverwrittenIsDamagedNotOfAnEarlierRelease) {
    sets.Publish(Family::Fixed, "k", RecordSet("1", 1, {"text,f1,1,0,0,1", "text,f2,1,0,0,1"}));
    ASSERT_EQ(Synchronize(), "f1,f2,");
    const size_t fetched = sets.FetchCount();
    std::string bytes = link.folder.Read("drav_k1f.dat");
    for (const size_t overwritten : {size_t{100}, size_t{4}}) {
        std::string spoiled = bytes;
        spoiled.replace(0, overwritten, overwritten, '\0');
        link.folder.Write("drav_k1f.dat", spoiled);
        EXPECT_EQ(Restart(), "") << overwritten;
        EXPECT_EQ(Synchronize(), "f1,f2,") << overwritten;
    }
    EXPECT_EQ(sets.FetchCount(), fetched + 2);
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

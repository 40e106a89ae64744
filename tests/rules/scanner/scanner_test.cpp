/*
 * Tests the scanner from a reply's headers and body, through the data file written of them, to the
 * rules that hit. The fixture writes tables to one path, loads them into settings and starts an
 * instance whose registry is built from those settings, so loading must come first. One group of
 * tests checks the file: its exact bytes, its size limit and the refusal of damaged input. The
 * other scans chunks of text and checks names, scores and limits, also across chunk borders,
 * threads and changes to the file on disk.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <random>
#include <thread>

#include "rules/scanner/data_file.hpp"
#include "rules/scanner/instance.hpp"
#include "standins/center/scanner_tables.hpp"
#include "standins/common/gzip.hpp"
#include "tests/rules/registry.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"

namespace VORNSDK::rules::ragel {
namespace {

using namespace std::string_literals;
using standin::BuildScannerTables;
using standin::ScannerTables;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Fires its only action on "qz".
const ScannerTables kQz = {{0, 1, 0}, {0, 1}, "qqz", {1, 2}, {0, 0}, {0, 2}, {1, 0, 1, 2, 0}, {0, 1, 0}, {0, 0, 1}};
// The fields are the identifier, the scan mode, the rules and the scan limit, here left empty.
// Escaped commas part the fields of one rule, and plain commas would part rules.
const RuleHeaders kHeaders = {"v1", "1", "S1\\,1\\,0\\,0\\,1.5", ""};

// Gives each value as a little-endian 32-bit number, so it suits only values from 0 to 127. The
// `s` suffix keeps the three zeros, which a plain literal would end at.
std::string Words(std::initializer_list<char> values) {
    std::string bytes;
    for (const char value : values) bytes += value + "\0\0\0"s;
    return bytes;
}

class Scanner : public testing::Test {
protected:
    std::shared_ptr<InstanceSettings> Load(const ScannerTables& tables, const RuleHeaders& headers = kHeaders) {
        WriteRuleDataFile(path, headers, standin::Gzip(tables.Encode()));
        return LoadInstanceFile(path);
    }

    // Replaces `hits`, to which the instance adds its scores, so an instance started earlier must
    // not scan after this.
    Instance Start(const std::shared_ptr<InstanceSettings>& settings) {
        return Instance(settings, hits.emplace(test::RegistryOf(settings->Rules())));
    }

    // Declared before `path`, whose initializer calls it.
    const test::TempFolder folder;
    const std::string path = folder.Path("r.dat");
    std::optional<CSecondEngineInstance> hits;
};

// The file holds each table as a count and its elements, all widened to 4 bytes, while the keys
// stay single bytes padded with FF. The header block here is 56 bytes long, already a multiple of
// four, and still gets four bytes of padding.
TEST_F(Scanner, WritesItsDataFileAlignedAndWidened) {
    const std::string header = "RuleDataID:v1\r\nScanMode:2\r\nRuleActions:S\\,1\\,0\\,0\\,1\r\n\r\n\xFF\xFF\xFF\xFF";
    const std::string expected = header + Words({3, 0, 1, 0, 2, 0, 1, 3}) + "qqz\xFF" +
                                 Words({2, 1, 2, 2, 0, 0, 2, 0, 2, 5, 1, 0, 1, 2, 0, 3, 0, 1, 0, 3, 0, 0, 1});
    const RuleHeaders headers = ReadRuleHeaders("ruleactions: S\\,1\\,0\\,0\\,1\r\nScanMode: 2\r\nRuleDataID: v1\r\n");
    for (const std::string& body : {standin::Gzip(kQz.Encode()), kQz.Encode()}) {
        // A file that is already there must be replaced whole, and the list of files below shows
        // that no temporary one stays behind.
        folder.Write("r.dat", "damaged");
        WriteRuleDataFile(path, headers, body);
        EXPECT_EQ(folder.Read("r.dat"), expected);
        EXPECT_EQ(folder.Files(), std::vector{"r.dat"s});
    }

    const auto settings = LoadInstanceFile(path);
    // Without a limit in the headers, 51200 applies.
    EXPECT_EQ(std::tuple(settings->RuleDataId(), settings->ScanMode(), settings->MaxScan()),
              std::tuple("v1"s, 2, 51200));
    EXPECT_FALSE(InstanceSettings::Parse(expected + '\0'));
    // Turns the name of the first field into "ElseDataID", so the identifier is missing.
    EXPECT_FALSE(InstanceSettings::Parse(std::string(expected).replace(0, 4, "Else")));
    for (size_t size = 0; size < expected.size(); ++size)
        EXPECT_FALSE(InstanceSettings::Parse(expected.substr(0, size)));
}

TEST_F(Scanner, StoresNothingOfABadReply) {
    // Swaps one table of kQz for values that break a bound. The actions {0, 2, 0}, for example,
    // announce two entries at offset 1 where one is left, and the targets {0, 2, 0} lead to state
    // 2 of a machine that has only 0 and 1.
    const auto broken = [](std::vector<int32_t> ScannerTables::*table, std::vector<int32_t> values) {
        ScannerTables tables = kQz;
        tables.*table = std::move(values);
        return tables.Encode();
    };
    // A table in a reply opens with two big-endian numbers, its count and the width of an element.
    // The count 0x40000000 with width 4 comes to 2^32 bytes, which would wrap to 0 in 32 bits.
    const struct {
        std::string body;
        const char* error;
    } cases[] = {
        {"", "UnCompress failed"},
        {kQz.Encode().substr(0, 10), "DumpChars() - UnCompress failed"},
        {standin::Gzip(kQz.Encode()).substr(0, 10) + "\xFF\xFF\xFF\xFF", "gzread failed"},
        {"\0\0\0\1\0\0\0\3abc"s, "unknown element width"},
        {"\x40\0\0\0\0\0\0\4"s, "too large"},
        {"\0\0\0\1\0\0\0\1x\1\0\0\0\0\0\0\1"s, "too large"},  // 4 bytes and 64 MiB, once widened
        {broken(&ScannerTables::actions, {0, 2, 0}), "loading of"},
        {broken(&ScannerTables::actions, {0, -1, 0}), "loading of"},
        {broken(&ScannerTables::keyOffsets, {}), "loading of"},
        {broken(&ScannerTables::keyOffsets, {0, 2}), "loading of"},
        {broken(&ScannerTables::singleLengths, {-1, 2}), "loading of"},
        {broken(&ScannerTables::rangeLengths, {0, INT32_MAX}), "loading of"},
        {broken(&ScannerTables::indexOffsets, {0, 3}), "loading of"},
        {broken(&ScannerTables::indices, {1, 0, 1, 3, 0}), "loading of"},
        {broken(&ScannerTables::targets, {0, 2, 0}), "loading of"},
        {broken(&ScannerTables::transitionActions, {0, 0, 3}), "loading of"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { WriteRuleDataFile(path, kHeaders, c.body); },
                    ThrowsMessage<std::exception>(HasSubstr(c.error)))
            << &c - cases;
        EXPECT_EQ(folder.Files().size(), 0u);
    }
    EXPECT_THROW(LoadInstanceFile(path), std::runtime_error);
    EXPECT_THAT([] { ReadRuleHeaders("RuleDataID: 1\r\nRuleActions: x\r\n"); },
                ThrowsMessage<std::runtime_error>("field not found: ScanMode"));
}

TEST_F(Scanner, TellsWhetherAFileLoadsAsLoadingItWould) {
    WriteRuleDataFile(path, kHeaders, kQz.Encode());
    const std::string sound = folder.Read("r.dat");
    EXPECT_TRUE(CanLoadInstanceFile(path));
    EXPECT_FALSE(CanLoadInstanceFile(folder.Path("missing")));
    EXPECT_FALSE(CanLoadInstanceFile(folder.Path()));

    // Each cut, each added byte and each spoiled one.
    for (size_t at = 0; at <= sound.size(); ++at) {
        // At the last position the cut leaves the file whole and the byte is added behind it.
        std::vector<std::string> files = {sound.substr(0, at), std::string(sound).insert(at, 1, '\x7F')};
        for (const char value : {'\0', '\x7F', '\xFF'}) {
            if (at < sound.size()) files.push_back(std::string(sound).replace(at, 1, 1, value));
        }
        for (const std::string& file : files) {
            // Some changes are harmless, such as FF written over padding, so the two functions are
            // compared with each other instead of both being expected to refuse.
            EXPECT_EQ(InstanceSettings::CanParse(file), InstanceSettings::Parse(file) != nullptr) << at;
        }
    }
}

// Tables behind the fields of the answer that brought them: a file of 65 MiB loads, and one a byte longer is refused
// before it is read.
TEST_F(Scanner, TheLargestDataFileLoadsAndALongerOneIsRefused) {
    constexpr size_t kLargest = size_t{65} << 20;
    WriteRuleDataFile(path, kHeaders, kQz.Encode());
    const std::string sound = folder.Read("r.dat");
    const size_t headerEnd = sound.find("\r\n\r\n") + 4;
    // The tables start at the first byte that is not padding, here the low byte of the first
    // count, 3.
    const std::string tables = sound.substr(sound.find_first_not_of('\xFF', headerEnd));
    // A field that the loader passes over fills the file. The header block then ends a byte before a multiple of four,
    // so one byte of padding follows it.
    std::string header = "X-Filler: \r\n" + sound.substr(0, headerEnd);
    // The header grows to kLargest - 1 - tables.size() bytes; the padding byte and the tables
    // bring the file to exactly kLargest.
    header.insert(std::string_view("X-Filler: ").size(), kLargest - 1 - tables.size() - header.size(), 'f');
    folder.Write("r.dat", header + '\xFF' + tables);
    ASSERT_EQ(std::filesystem::file_size(path), kLargest);
    EXPECT_EQ(LoadInstanceFile(path)->RuleDataId(), "v1");

    test::TraceReader trace;
    std::ofstream(path, std::ios::binary | std::ios::app) << '\xFF';
    EXPECT_THROW(LoadInstanceFile(path), std::runtime_error);
    EXPECT_TRUE(trace.WaitFor("File maping failed kwb::CFile-ReadAll() - file too large"));
}

// Backups, restores and operators write files in place.
TEST_F(Scanner, ScansOnWhateverHappensToItsFileMeanwhile) {
    const auto cutShort = [](const std::string& file, const std::string&) { std::filesystem::resize_file(file, 0); };
    // Empties the file and fills it again without replacing it, so whoever still had it open or
    // mapped would see both steps.
    const auto rewrittenInPlace = [&](const std::string& file, const std::string& sound) {
        cutShort(file, sound);
        std::ofstream(file, std::ios::binary | std::ios::app) << sound;
    };
    const auto removed = [](const std::string& file, const std::string&) { std::filesystem::remove(file); };
    const std::pair<const char*, std::function<void(const std::string&, const std::string&)>> changes[] = {
        {"cut short", cutShort}, {"rewritten in place", rewrittenInPlace}, {"removed", removed}};
    for (const auto& [name, change] : changes) {
        // Loaded anew in each round, since the change before spoiled or removed the file.
        const auto settings = Load(kQz);
        change(path, folder.Read("r.dat"));
        Instance instance = Start(settings);
        // 'a' stays in state 0, 'q' leads to state 1, and 'z' takes transition 2, whose action
        // list at offset 1 holds one entry, action 0: the rule S1.
        instance.Scan("aqz");
        EXPECT_EQ(instance.MatchedRules(), RuleNames{"S1"}) << name;
    }
}

TEST_F(Scanner, ThreadsThatFirstScanOneInstanceTogetherFindTheSame) {
    const auto settings = Load(BuildScannerTables({"ab", "ba"}), {"v", "1", "A\\,1\\,0\\,0\\,1,B\\,1\\,0\\,0\\,1", ""});
    // Sized before the threads start, so each writes to an element of its own and none moves. The
    // block below joins the threads before the names are read.
    std::vector<RuleNames> found(8);
    std::latch ready(std::ssize(found));
    {
        std::vector<std::jthread> threads;
        for (RuleNames& names : found) {
            threads.emplace_back([&] {
                CSecondEngineInstance threadHits(test::RegistryOf(settings->Rules()));
                Instance instance(settings, threadHits);
                // Holds every thread until all eight have an instance, so that their first scans
                // of the shared settings overlap.
                ready.arrive_and_wait();
                instance.Scan("xaba");
                names = instance.MatchedRules();
            });
        }
    }
    EXPECT_THAT(found, testing::Each(RuleNames{"A", "B"}));
}

TEST_F(Scanner, FindsWhatAPlainSearchFindsWithAnyShareOfTheMatrix) {
    std::minstd_rand random(1);
    // The six letters include the literal's closing zero byte, so texts and patterns hold zeros
    // and bytes above 7F too.
    const auto randomText = [&](size_t size) {
        std::string text;
        while (text.size() < size) text += "ab\x80\xE9\x7F"[random() % 6];
        return text;
    };
    std::vector<std::string> literals;
    while (literals.size() < 200) literals.push_back(randomText(2 + random() % 5));
    // The three bytes in the middle are neighbours of letters in use but occur in no literal, so a
    // match must not run across them.
    const std::string text = randomText(1000) + "c\x81`" + randomText(1000);
    std::multiset<std::pair<size_t, int32_t>> expected;
    for (int32_t action = 0; action < std::ssize(literals); ++action) {
        for (size_t at = 0; (at = text.find(literals[action], at)) != text.npos; ++at) {
            // A hit belongs to the chunk of 7 bytes that holds its last byte: a literal of 3 bytes
            // found at 5 ends at 7, in chunk 1.
            expected.emplace((at + literals[action].size() - 1) / 7, action);
        }
    }

    Load(BuildScannerTables(literals));
    const auto file = std::make_shared<const std::string>(folder.Read("r.dat"));
    for (const size_t matrixCells : {size_t{0}, size_t{1000}, Machine::kMaxMatrixCells}) {
        const Machine machine(*ReadTables(*file, file), matrixCells);
        decltype(expected) found;
        int32_t state = 0;
        for (size_t at = 0; at < text.size(); at += 7) {
            // The state is handed on from chunk to chunk; starting each at 0 would lose the
            // literals that cross a border.
            state = machine.Run(state, text.substr(at, 7), [&](int32_t action) { found.emplace(at / 7, action); });
        }
        EXPECT_EQ(found, expected) << matrixCells;
    }
}

// As signed bytes E0 to EF are -32 to -17, so their range stands before A-Z in the keys. The key
// literal is split because "\xEFA" would read as one longer escape.
TEST_F(Scanner, OrdersRangesAsSignedBytesAndStopsAtANegativeState) {
    // "!" stops the machine; the ranges E0-EF, A-Z and a-z fire the actions 0, 1 and 2.
    const ScannerTables tables = {{0, 1, 0, 1, 1, 1, 2},
                                  {0},
                                  "!\xE0\xEF"
                                  "AZaz",
                                  {1},
                                  {3},
                                  {0},
                                  {4, 1, 2, 3, 0},
                                  {0, 0, 0, 0, -1},
                                  {0, 1, 3, 5, 0}};
    const auto settings = Load(tables, {"v", "1", "H\\,1\\,0\\,0\\,1,U\\,1\\,0\\,0\\,1,L\\,1\\,0\\,0\\,1", ""});
    // The first text holds the bytes just outside the ranges. In "Z!a" the 'a' comes after the
    // stop and must not fire.
    const std::pair<const char*, RuleNames> cases[] = {
        {"\xDF\xF0@[`{", {}}, {"\xE9", {"H"}}, {"Az", {"L", "U"}}, {"Z!a", {"U"}}};
    for (const auto& [text, names] : cases) {
        Instance instance = Start(settings);
        EXPECT_EQ(instance.Scan(text), !strchr(text, '!')) << text;
        EXPECT_EQ(instance.MatchedRules(), names) << text;
    }
}

TEST_F(Scanner, KeepsTheNumbersOfTheFirstFiveHundredRules) {
    // The action 0 belongs to a rule with too few fields. It never shows among the matches but
    // keeps its number, or else "<1>" would report R2.
    std::vector<std::string> literals = {"<0>"};
    RuleHeaders headers = {"v", "1", "SHORT\\,1", ""};
    for (int action = 1; action <= 500; ++action) {
        literals.push_back('<' + std::to_string(action) + '>');
        headers.ruleActions += ",R" + std::to_string(action) + "\\,1\\,0\\,0\\,1";
    }
    Instance instance = Start(Load(BuildScannerTables(literals), headers));
    // "<500>" is the 501st literal; the numbers kept are 0 to 499.
    instance.Scan("<0><1><499><500>");
    EXPECT_EQ(instance.MatchedRules(), (RuleNames{"R1", "R499"}));
}

TEST_F(Scanner, ScansTheChunkThatCrossesTheLimitWhole) {
    // A chunk is turned away once more than the limit was scanned before it. With 59, the 60 bytes
    // of the first chunk rule out a second; with 60 they do not. By default 853 chunks make 51180
    // bytes, within 51200, so one more is scanned. -1 sets no limit, and the loop ends at 900.
    for (const auto& [maxScan, scanned] : {std::pair{"59", 1}, {"60", 2}, {"-1", 900}, {"", 854}}) {
        Instance instance = Start(Load(kQz, {"v", "1", "", maxScan}));
        int chunks = 0;
        while (chunks < 900 && instance.Scan(std::string(60, '.'))) ++chunks;
        EXPECT_EQ(chunks, scanned) << maxScan;
        instance.Reset();
        EXPECT_TRUE(instance.Scan("."));
    }
}

TEST_F(Scanner, ScoresEachRuleOnceAndKeepsTheStrongest) {
    const auto settings = Load(BuildScannerTables({"aa", "bb", "cc"}),
                               {"v", "1", "A\\,3\\,2\\,8\\,1,B\\,2\\,2\\,0\\,2,C\\,4\\,3\\,0\\,4", ""});
    RuleReport report;
    // Only the score that is no number is reported; the score for the unknown X and the raw rule
    // pass without a word.
    const std::string local = folder.Write("local", "score B 10\nscore X 1\nscore A ten\nraw R\n");
    ASSERT_TRUE(LoadCustomLocalViewRules(local, {{"k", settings}}, report));
    EXPECT_EQ(report.Text(), " \nInvalid score value score A ten");

    Instance instance = Start(settings);
    // "aa" is found across the border of the chunks and "bb" three times, yet each rule adds its
    // score once: 1 + 2 = 3.
    for (const char* chunk : {"bba", "abbbc"}) instance.Scan(chunk);
    // Restarts the matching but keeps the hits. Otherwise the 'c' that ended the last chunk and
    // the next one would complete "cc", and C with its level 4 would replace A.
    instance.Init();
    instance.Scan("c");
    ASSERT_TRUE(instance.Hit());
    EXPECT_EQ(std::tuple(instance.Hit()->name, instance.Hit()->level, instance.Hit()->flagBits),
              std::tuple("A"s, 3, 8u));
    EXPECT_EQ(std::pair(hits->ScoreTotal(), hits->LocalScoreTotal()), std::pair(3.0f, 10.0f));

    // Clears the strongest hit, while the names of the matched rules stay.
    instance.Reset();
    EXPECT_FALSE(instance.Hit());
    EXPECT_EQ(instance.MatchedRules(), (RuleNames{"A", "B"}));
}

}  // namespace
}  // namespace VORNSDK::rules::ragel

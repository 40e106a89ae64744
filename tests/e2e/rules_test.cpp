#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "standins/center/rule_sets.hpp"
#include "standins/center/scanner_tables.hpp"
#include "standins/common/gzip.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/e2e/support/killed_child.hpp"
#include "tests/e2e/support/message_fixture.hpp"
#include "tests/e2e/support/small_stack.hpp"
#include "vornsdk/main.hpp"

namespace test {
namespace {

using Family = standin::RuleSets::Family;
using standin::RecordSet;
using testing::HasSubstr;
using testing::Not;

constexpr char kLocalView[] = "LocalViewEnabled=1";
constexpr char kOffer[] = "Subject: offer\r\n\r\nqz cheap pills\r\n";
constexpr char kAllFourHit[] = "class 4, score 8.5, C1,E1,F1,S1,";

std::string Describe(ZSDKClass* result) {
    if (!result) return kNull;
    std::ostringstream text;
    text << "class " << ZSDKClass_GetClass(result) << ", score " << ZSDKClass_GetScore(result) << ", "
         << Take(ZSDKClass_GetRules(result));
    return text.str();
}

std::string Judge(ZSDKMain* engine, const std::string& mail = kOffer) { return Describe(Classify(engine, mail)); }

Engine Synchronized(Engine engine) {
    ZSDKMain_SynchronizePatterns(engine);
    return engine;
}

class CenterRules : public MessageFixture {
protected:
    using Published = std::vector<std::pair<Family, standin::RuleSet>>;

    CenterRules() {
        for (const auto& [family, set] : AllFour()) sets.Publish(family, "k1", set);
    }

    static Published AllFour() {
        return {
            {Family::Scanner, standin::ScannerSet("v1", 1, {{"qz", "S1,1,0,0,1.5"}})},
            {Family::Fixed, RecordSet("v1", 1, {"cheap pills,F1,1,0,0,2.5"})},
            {Family::Eval, RecordSet("v1", 0, {"REGEX_HEADER_HANDLER,(?i)offer,Subject,E1,1,0,0,1.5,z"})},
            {Family::Compound, RecordSet("v1", 1, {"(S1 && F1 && E1),C1,4,0,0,3"})},
        };
    }

    standin::RuleSets& sets = center.Service<standin::RuleSets>();
};

TEST_F(CenterRules, AllFourFamiliesScoreWhereverTheChunkBorderFalls) {
    const Engine engine = Start(kLocalView);
    EXPECT_EQ(Judge(engine), "class 1, score 0, ");
    ZSDKMain_SynchronizePatterns(engine);
    EXPECT_EQ(Judge(engine), kAllFourHit);
    EXPECT_EQ(Take(ZSDKMain_GetRulesList(engine)), "C1,E1,F1,S1,");

    const std::string header = "Subject: offer\r\n\r\n";
    for (size_t start = 4096 - 15; start <= 4096 + header.size(); ++start)
        EXPECT_EQ(Judge(engine, header + std::string(start - header.size(), '.') + "qz cheap pills\r\n"), kAllFourHit)
            << start;
}

// Rules of every family read text at the bottom of the deepest mail, behind all the levels of parts, on the smallest
// stack.
TEST_F(CenterRules, ScoreTheBottomOfTheDeepestMailOnASmallStack) {
    const Engine engine = Synchronized(Start(kLocalView));
    std::string mail = TextPart("qz cheap pills");
    for (int message = 51; message >= 0; --message) {
        for (int level = kDeepestParts; level > 0; --level) {
            mail = Multipart({mail}, "m" + std::to_string(message) + "l" + std::to_string(level));
        }
        if (message > 0) mail = "Content-Type: text/plain; name=m.eml\r\n\r\n" + mail;
    }
    mail = "Subject: offer\r\n" + mail;
    std::string verdict;
    RunOnStackOf(kSmallestStack, [&] { verdict = Judge(engine, mail); });
    EXPECT_EQ(verdict, kAllFourHit);
}

TEST_F(CenterRules, ListsAndInstanceHeadersThatOpenWithAnEmptyLineGiveTheVerdictOfIntactOnes) {
    for (auto [family, set] : AllFour()) {
        sets.SetListLead(family, "\r\n");
        set.headers.insert(0, "\r\n");
        sets.Publish(family, "k1", set);
    }
    EXPECT_EQ(Judge(Synchronized(Start(kLocalView))), kAllFourHit);
}

TEST_F(CenterRules, AreFetchedOnceKeptEncipheredAndThereForTheNextEngine) {
    const Engine first = Synchronized(Synchronized(Start()));
    EXPECT_EQ(sets.FetchCount(), 4u);
    EXPECT_EQ(Take(ZSDKMain_GetRulesList(first)), "");
    for (const char* file : {"drav_k1v1f.dat", "drav_k1v1e.dat", "drav_k1v1c.dat"})
        EXPECT_THAT(folder.Read(file), testing::AllOf(Not(""), Not(HasSubstr("x-prf-class")))) << file;

    const Engine second = Start(kLocalView);
    EXPECT_EQ(Judge(second), kAllFourHit);
    ZSDKMain_SynchronizePatterns(second);
    EXPECT_EQ(sets.FetchCount(), 4u);
    EXPECT_EQ(Judge(Start("LocalViewEnabled=1;EvalRuleFileKey=another")), "class 1, score 4, F1,S1,");
}

TEST_F(CenterRules, ANewVersionReplacesTheOldWhileOtherThreadsClassify) {
    const Engine engine = Synchronized(Start(kLocalView));
    const auto publish = [&](int version) {
        const std::string record = version % 2 ? "cheap pills,F1,1,0,0,2.5" : "cheap,F2,1,0,0,1";
        sets.Publish(Family::Fixed, "k1", RecordSet("v" + std::to_string(version), 1, {record}));
    };
    const std::string withOtherRule = "class 1, score 4, E1,F2,S1,";
    std::vector<std::jthread> threads;
    for (int n = 0; n < 3; ++n) {
        threads.emplace_back([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) ASSERT_THAT(Judge(engine), testing::AnyOf(kAllFourHit, withOtherRule));
        });
    }
    for (int version = 2; version <= 8; ++version) {
        publish(version);
        ZSDKMain_SynchronizePatterns(engine);
        EXPECT_EQ(Judge(engine), version % 2 ? kAllFourHit : withOtherRule);
    }
    EXPECT_THAT(folder.Files(), testing::Contains(testing::EndsWith("f.dat")).Times(1));
}

// The other process is this program, run again up to the same statement. It learns of the Center and the folder from
// the environment.
TEST_F(CenterRules, TwoProcessesShareOneFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr char kSharedConfig[] = "VORN_TEST_SHARED_CONFIG";
    const auto synchronizesSoundly = [](const std::string& keys) {
        const Engine engine(ZSDKMain_Create(keys.c_str()));
        for (int round = 0; round < 5; ++round) ZSDKMain_SynchronizePatterns(engine);
        return Judge(engine) == kAllFourHit;
    };
    const bool isFirst = !std::getenv(kSharedConfig);
    if (isFirst) setenv(kSharedConfig, Config("LocalViewEnabled=1;BackgroundConnection=0").c_str(), 1);
    const std::string config = std::getenv(kSharedConfig);

    // Keeps the first one in its synchronisation while the other starts.
    center.Script({.op = standin::Op::GetRuleInstance, .delay = std::chrono::milliseconds(300)});
    std::jthread here([&] { EXPECT_TRUE(!isFirst || synchronizesSoundly(config)); });
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(folder.Path());
            std::_Exit(synchronizesSoundly(config) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    here.join();
    unsetenv(kSharedConfig);
    EXPECT_EQ(center.Count(standin::Op::GetRuleInstance), 1u);
    EXPECT_EQ(folder.Read("drav_findex.dat"), "k1v1: 1,1\r\n");
}

// The child takes one new version of three families after another, until it is killed. Each family must then hold its
// rules of one round or of the next.
TEST_F(CenterRules, AProcessKilledWhileStoringThemLeavesTheOldOrTheNewWhole) {
    if (const char* const task = ChildProcess::Task()) {
        const Engine engine = Synchronized(Start(std::string(kLocalView) + ";TempDir=" + task));
        for (int round = 2;; ++round) {
            const std::string version = "v" + std::to_string(round), suffix = std::to_string(round) + ",1,0,0,1";
            sets.Publish(Family::Scanner, "k1", standin::ScannerSet(version, 1, {{"qz", "S" + suffix}}));
            sets.Publish(Family::Fixed, "k1", RecordSet(version, 1, {"cheap pills,F" + suffix}));
            sets.Publish(Family::Eval, "k1",
                         RecordSet(version, 0, {"REGEX_HEADER_HANDLER,(?i)offer,Subject,E" + suffix + ",z"}));
            ZSDKMain_SynchronizePatterns(engine);
        }
    }
    Synchronized(Start(kLocalView));
    const std::regex rules("(C1,)?E([0-9]+),F([0-9]+),S([0-9]+),");
    for (const int changes : {1, 2, 3, 5, 8, 13, 21}) {
        {
            ChildProcess synchroniser(folder.Path());
            ASSERT_TRUE(KillAtChange(synchroniser, folder.Path(), "drav_", folder.Path("drav_findex.dat"), changes));
        }
        const std::string names = Take(ZSDKMain_GetRulesList(Start(kLocalView)));
        std::smatch rounds;
        ASSERT_TRUE(std::regex_match(names, rounds, rules)) << names;
        const auto [lowest, highest] = std::minmax({std::stoi(rounds[2]), std::stoi(rounds[3]), std::stoi(rounds[4])});
        EXPECT_LE(highest - lowest, 1) << names;
    }
}

TEST_F(CenterRules, BadAnswersCostTheGoodRulesNothing) {
    const std::string keys = std::string(kLocalView) + ";TempDir=" + folder.Path("rules");
    std::filesystem::create_directories(folder.Path("rules/drav_.."));
    const Engine engine = Synchronized(Start(keys));
    const Family families[] = {Family::Scanner, Family::Fixed, Family::Eval, Family::Compound};
    for (const char* status : {"busy", "on strike", "ok"}) {
        for (const Family family : families) {
            sets.SetStatus(family, status);
            ZSDKMain_SynchronizePatterns(engine);
            EXPECT_EQ(Judge(engine), kAllFourHit) << status;
        }
    }

    for (const Family family : families) sets.Publish(family, "../../../x", RecordSet("v1", 1, {"qz,X,1,0,0,9"}));
    standin::ScannerTables tables = standin::BuildScannerTables({"qz"});
    tables.targets.back() = 1000;
    standin::RuleSet outOfRange = standin::ScannerSet("v1", 1, {{"qz", "X,1,0,0,9"}});
    outOfRange.data = standin::Gzip(tables.Encode());
    sets.Publish(Family::Scanner, "k0", outOfRange);
    sets.Publish(Family::Eval, "k0", RecordSet("v1", 0, {"REGEX_HEADER_HANDLER,(offer,Subject,X,1,0,0,9,z", "short"}));
    std::vector<std::string> twoMegabytes(20'000, std::string(90, 'w') + ",X,1,0,0,9");
    twoMegabytes.front() = ",X,1,0,0,9";
    twoMegabytes.back() = "last of many,F9,1,0,0,1";
    sets.Publish(Family::Fixed, "k0", RecordSet("v1", 1, twoMegabytes));
    ZSDKMain_SynchronizePatterns(engine);

    EXPECT_EQ(Judge(engine), kAllFourHit);
    EXPECT_THAT(folder.Files(), testing::Each(testing::MatchesRegex("rules/drav_[^/]+(\\.dat|\\.lock)")));
    EXPECT_EQ(Judge(Start(keys), kOffer + std::string("last of many")), "class 4, score 9.5, C1,E1,F1,F9,S1,");
}

TEST_F(CenterRules, TheServiceThreadSynchronisesOnceSomethingHasBeenClassified) {
    CenterSends("X-ShortSyncInterval", "0");
    const Engine engine = Start(kLocalView);
    Judge(engine);
    ZSDKMain_SetBackgroundConnectionStatus(engine, 1);
    EXPECT_TRUE(Eventually([&] { return Judge(engine) == kAllFourHit; }));
}

using EvalRules = MessageFixture;

TEST_F(EvalRules, EachPassReachesItsHandlersWithTheFreemailListOfTheSameSynchronisation) {
    standin::DownloadServer server;
    server.Publish("/free", "freemail_domains gratis.com kostenlos.com");
    CenterSends("X-FreeMailConfig-Enabled", "1");
    CenterSends("X-FreemailConfigURLs", server.Url("/free"));
    const std::pair<int, const char*> rules[] = {
        {0, "FREEMAIL_FROM,From"},
        {1, "FREEMAIL_DIFF_FREEMAILS_HEADER_BODY,Body"},
        {1, "MIME_HTML_ONLY,Html"},
        {3, "MSG_MAX_PART_SIZE,>,1,Part"},
        {3, "MSG_SIZE,>,3,Size"},
        {3, "MSG_TEXT_SIZE,>,3,NotText"},
        {4, "REGEX_URI_HANDLER,/buy\\.php,Uri"},
    };
    for (int key = 0; const auto& [scanMode, fields] : rules) {
        center.Service<standin::RuleSets>().Publish(Family::Eval, std::to_string(++key),
                                                    RecordSet("v", scanMode, {fields + std::string(",1,0,0,0.5,z")}));
    }
    const std::string mail =
        "From: a@gratis.com\r\nX-Pad: " + std::string(2000, 'p') + "\r\n" +
        TextPart("Ask mailto:b@kostenlos.com or http://shop.com/buy.php " + std::string(2000, '.'), "html");
    EXPECT_EQ(Judge(Synchronized(Start(kLocalView)), mail), "class 1, score 3, Body,From,Html,Part,Size,Uri,");
    EXPECT_THAT(folder.Read("drav_frmc1.dat"), Not(HasSubstr("gratis")));
}

using FetchRules = MessageFixture;

TEST_F(FetchRules, TheWholeCaptureReachesTheCenterWhereverTheChunkBorderFalls) {
    CenterSends("x-fetch-rfc822", "order=,Raw,\";\",20");
    CenterSends("x-fetch-html", "code=,Text,,4");
    const Engine engine = Start();
    for (size_t start = 4096 - 26; start <= 4096; ++start) {
        const std::string header = "Subject: " + std::to_string(start) + "\r\n\r\n";
        Judge(engine, header + std::string(start - header.size(), '.') + "order=1234567; code=ABCDEF\r\n");
        EXPECT_THAT(Sent("description"), testing::AllOf(HasSubstr("fetch:Raw," + standin::Base64("1234567") + '\n'),
                                                        HasSubstr("fetch:Text," + standin::Base64("ABCD") + '\n')))
            << start;
    }
}

class LocalRules : public MessageFixture {
protected:
    std::string Keys(const std::string& more = "") const {
        return more + "LocalViewEnabled=1;LocalViewCustomRulesEnabled=1;CustomRulesFilePath=" + rules.Path();
    }

    TempFolder rules;
};

TEST_F(LocalRules, DecideAMessageAndAnEditShowsAfterASynchronisation) {
    const std::string definitions =
        "# ours\nheader H Subject (?i)OFFER\nbody B cheap\\s+pills\nraw R qz\nraw X q[a-z]\nuri U /buy\n"
        "meta M (H && B && R && U)\n";
    const std::string mail = kOffer + std::string("http://shop.com/buy\r\n");
    for (const char* more : {"", "ProactivePatternsEnabled=0;"}) {
        rules.Write("CustomRules.txt", definitions);
        rules.Write("scores", "score H 1\nscore B 1\nscore R 1\nscore U 1\nscore M 7\n");
        const Engine engine = Start(Keys(more));
        EXPECT_EQ(Judge(engine, mail), "class 4, score 11, B,H,M,R,U,X,") << more;
        ZSDKMain_SynchronizePatterns(engine);
        rules.Write("scores", "score H 1\nscore B 1\nscore R 1\nscore U 1\nscore M 2\n");
        EXPECT_EQ(Judge(engine, mail), "class 4, score 11, B,H,M,R,U,X,") << more;
        ZSDKMain_SynchronizePatterns(engine);
        EXPECT_EQ(Judge(engine, mail), "class 3, score 6, B,H,M,R,U,X,") << more;
    }
}

TEST_F(LocalRules, HaveAClassAndAScoreOfTheirOwnBesideTheWholeMessages) {
    rules.Write("ours", "body B cheap\nscore B 6\n");
    Known().SetOpinion({.score = 4});
    const struct {
        const char* keys;
        int32_t customClass;
        float customScore;
        int32_t spamClass;
        float score;
    } cases[] = {
        {"", ZSDK_CLASS_BULK, 6, ZSDK_CLASS_CONFIRMED, 10},
        {"LocalViewCustomRulesEnabled=0;", ZSDK_CLASS_UNKNOWN, 0, ZSDK_CLASS_UNKNOWN, 4},
    };
    for (const auto& c : cases) {
        const Class result = Classify(Start(Keys(c.keys)), kOffer);
        EXPECT_EQ(ZSDKClass_GetClassCustom(result), c.customClass) << c.keys;
        EXPECT_EQ(ZSDKClass_GetScoreCustom(result), c.customScore) << c.keys;
        EXPECT_EQ(ZSDKClass_GetClass(result), c.spamClass) << c.keys;
        EXPECT_EQ(ZSDKClass_GetScore(result), c.score) << c.keys;
    }
}

TEST_F(LocalRules, EachKindOfLineSeesItsOwnViewOfTheMessage) {
    rules.Write("views",
                "header_body InHeader subject: OFFER\nheader_body Starts ^Dear\nheader_body Ends bye$\n"
                "header_body Expression D.ar\nbody NotInHeader offer\nbody Decoded <b>pills\nraw Encoded pi=6Cls\n"
                "raw NotDecoded pills\nuri Link ^shop\\.com/A\n");
    const std::string mail =
        "Subject: offer\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nDear <b>pi=6Cls http://SHOP.com/A bye";
    const Engine engine = Start(Keys());
    EXPECT_THAT(Judge(engine, mail), testing::EndsWith(" Decoded,Encoded,Ends,InHeader,Link,Starts,"));
    EXPECT_THAT(Judge(engine, mail + "\r\n"), Not(HasSubstr("Ends")));
}

TEST_F(LocalRules, TheListsDecideWithoutTheCenter) {
    rules.Write("lists",
                "black_from @spam.com\nwhite_from friend@\nblack_from_rcvd 198.51.100.0:255.255.255.0\n"
                "white_from_rcvd 198.51.100.7\n");
    const struct {
        const char* from;
        const char* senderIp;
        const char* outcome;
    } cases[] = {
        {"a@spam.com", "192.0.2.1", "class 4, score 0, BLACK_FROM"},
        {"friend@spam.com", "192.0.2.1", "class 0, score 0, WHITE_FROM"},
        {"a@firm.com", "198.51.100.8", "class 4, score 0, BLACK_FROM_RCVD"},
        {"a@firm.com", "198.51.100.7", "class 0, score 0, WHITE_FROM_RCVD"},
    };
    const Engine engine = Start(Keys());
    for (const auto& c : cases) {
        const Mail mail(engine, std::string("From: ") + c.from + "\r\n" + kOffer);
        ZSDKEnvelope_SetSenderIP(mail.GetEnvelope(), c.senderIp);
        const Class result(ZSDKMain_ClassifyMessage(engine, mail, 0));
        EXPECT_THAT(Describe(result), testing::StartsWith(c.outcome));
        EXPECT_EQ(RefId(result), "wb");
    }
    EXPECT_EQ(QueryCount(), 0u);
}

TEST_F(LocalRules, ValidationNamesBadLinesAndInstallsNothingUntilAReload) {
    VORNSDK::CPtr<VORNSDK::CMain> main;
    CreateMain(Config(Keys("BackgroundConnection=0;")).c_str(), main);
    ZSDKMain* const engine = main.Get();
    const auto validate = [&] { return Take(ZSDKMain_ValidateCustomRules(engine, rules.Path(".").c_str())); };

    EXPECT_EQ(Take(ZSDKMain_ValidateCustomRules(engine, nullptr)), "path is NULL");
    EXPECT_EQ(validate(), ' ' + rules.Path("./") + "  - No Custom Files Found \n");
    rules.Write("bad", "heder H To a\nheader H To (\nmeta M (Nobody)\n");
    EXPECT_EQ(validate(), " \nfile: " + rules.Path("./bad") +
                              " line: heder H To a  - wrong syntax \n\nFailed to load header H To (\n"
                              "Failed to compile M");
    rules.Write("bad", "header Mended To a\n");
    EXPECT_EQ(validate(), " ");

    EXPECT_EQ(Take(ZSDKMain_GetRulesList(engine)), "");
    main->ReloadRules();
    EXPECT_THAT(Take(ZSDKMain_GetRulesList(engine)), HasSubstr("Mended,"));
}

}  // namespace
}  // namespace test

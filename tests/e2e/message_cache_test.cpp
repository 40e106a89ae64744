#include <filesystem>

#include "standins/center/cache_sync.hpp"
#include "tests/e2e/support/killed_child.hpp"
#include "tests/e2e/support/message_fixture.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/waiting.hpp"

namespace test {
namespace {

using namespace std::string_literals;
using standin::Feature;
using standin::Op;
using testing::HasSubstr;

class MessageCache : public MessageFixture {
protected:
    MessageCache() { Known().Set(Feature::Subject, "cheap pills", {.spamClass = 4}); }

    bool IsCached(ZSDKMain* engine) const {
        return RefId(Classify(engine, MailAbout("Cheap Pills"))).find(",sh,") != std::string::npos;
    }

    const std::string path = folder.Path("spam.cache");
};

TEST_F(MessageCache, SurvivesARestartUntilTheCenterTakesItsAnswerBack) {
    const Engine first = Start();
    EXPECT_FALSE(IsCached(first));
    ZSDKMain_SaveCache(first, path.c_str());
    ZSDKMain_ClearCache(first);
    EXPECT_FALSE(IsCached(first));

    const Engine second = Start();
    ZSDKMain_LoadCache(second, path.c_str());
    EXPECT_TRUE(IsCached(second));

    const auto delta = standin::Writer().Text16("next").U32(1).U8(1).Text16(standin::ValueHash("cheap pills"));
    center.Script({.op = Op::GetAntiSpamCacheDelta, .replyBody = delta.Bytes()});
    ZSDKMain_SetBackgroundConnectionStatus(second, 1);
    ASSERT_TRUE(center.WaitFor(Op::GetAntiSpamCacheDelta));
    EXPECT_TRUE(Eventually([&] { return !IsCached(second); }));
}

TEST_F(MessageCache, IsLeftToTheHostWithManualCaching) {
    const Engine engine = Start("ManualCaching=1");
    const Class result = Classify(engine, MailAbout("Cheap Pills"));
    EXPECT_FALSE(IsCached(engine));
    EXPECT_EQ(ZSDKMain_AddToCache(engine, result), 0);
    EXPECT_TRUE(IsCached(engine));
}

TEST_F(MessageCache, KeepsNoAnswerThatTheCentersOpinionOverruled) {
    Known().SetOpinion({.spamClass = 0});
    const Engine engine = Start();
    EXPECT_FALSE(IsCached(engine) || IsCached(engine));
}

TEST_F(MessageCache, ServesStaleAnswersOnlyWhileTheCenterIsDown) {
    Known().Set(Feature::Subject, "cheap pills", {.spamClass = 4, .lifetime = 0});
    const Engine engine = Start();
    EXPECT_FALSE(IsCached(engine) || IsCached(engine));
    center.Stop(1);
    ASSERT_EQ(ZSDKMain_GetCommStatus(engine), ZSDK_COMM_DOWN);
    EXPECT_TRUE(IsCached(engine));
}

TEST_F(MessageCache, ReadsAndWritesItsFileFormat) {
    const std::string hash = standin::ValueHash("cheap pills");
    const auto record = [&](const std::string& expiry) {
        return "B-" + hash + "\r\nold-ref\r\n" + "\3\0\0\0"s + "\0\0\xC0\x3F"s + "\x23\0\0\0"s + "\x09\0\0\0"s +
               expiry + "\x10\0\0\0"s + "\1\0\0\0"s + hash + "\r\n";
    };
    const std::string file = "\x19\0\0\0\1\0\0\0"s + record("\xFF\xFF\xFF\x7F");
    const Engine engine = Start("QVIPRepRBLEnabled=1");

    ZSDKMain_LoadCache(engine, folder.Write("given", file).c_str());
    const Class result = Classify(engine, MailAbout("Cheap Pills"));
    EXPECT_EQ(RefId(result), "str=old-ref,ss=3,sh,re=1.500,recu=0.000,reip=1.500,cl=3,cld=1,fgs=16");
    EXPECT_EQ(ZSDKClass_GetLevel(result) * 100 + ZSDKClass_GetTtd(result), 309);
    ZSDKMain_SaveCache(engine, path.c_str());
    EXPECT_EQ(folder.Read("spam.cache"), file);

    ZSDKMain_LoadCache(engine, folder.Path("missing").c_str());
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("Can't access file")));
    EXPECT_TRUE(IsCached(engine));

    ZSDKMain_LoadCache(engine, folder.Write("cut", "\x19\0\0\0\2\0\0\0"s + record("\xFF\xFF\xFF\x7F")).c_str());
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("Can't access file")));
    EXPECT_TRUE(IsCached(engine));

    const std::string older = folder.Write("older", "\x18" + file.substr(1));
    ZSDKMain_LoadCache(engine, older.c_str());
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1,
                           "Load cache to " + older + " failed - LoadCache failed - wrong file version"));
    EXPECT_FALSE(IsCached(engine));
}

TEST_F(MessageCache, NeverSavesAFileThatItCouldNotLoad) {
    Known().SetOpinion({.reference = "two\r\nlines"});
    const Engine engine = Start();
    EXPECT_TRUE(IsCached(engine) || IsCached(engine));
    ZSDKMain_SaveCache(engine, path.c_str());
    const std::string empty = "\x19\0\0\0\0\0\0\0"s;
    EXPECT_EQ(folder.Read("spam.cache"), empty);

    {
        const FullDisk full(4);
        ZSDKMain_SaveCache(engine, path.c_str());
    }
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("Can't access file")));
    EXPECT_EQ(folder.Read("spam.cache"), empty);
    EXPECT_THAT(folder.Files(), testing::ElementsAre("spam.cache"));
}

// The child saves one set of answers after another, each of its own messages, until it is killed.
TEST_F(MessageCache, AProcessKilledWhileSavingLeavesTheOldFileOrTheNewWhole) {
    constexpr int kAnswers = 20;
    const auto cacheRound = [&](ZSDKMain* engine, int round) {
        ZSDKMain_ClearCache(engine);
        for (int n = 0; n < kAnswers; ++n) {
            const std::string subject = "round " + std::to_string(round) + " mail " + std::to_string(n);
            Known().Set(Feature::Subject, subject, {.spamClass = 4});
            Classify(engine, MailAbout(subject));
        }
    };
    if (const char* const task = ChildProcess::Task()) {
        const Engine engine = Start();
        for (int round = 0;; ++round) {
            cacheRound(engine, round);
            ZSDKMain_SaveCache(engine, task);
        }
    }
    const Engine reference = Start();
    cacheRound(reference, 0);
    const int32_t size = Counter(reference, "VornCacheSize");
    ASSERT_GE(size, kAnswers);

    const std::string saved = folder.Path("saved/");
    std::filesystem::create_directory(saved);
    KillWhileSaving(saved + "spam.cache", [&](int changes) {
        const Engine engine = Start();
        ZSDKMain_LoadCache(engine, (saved + "spam.cache").c_str());
        EXPECT_EQ(Counter(engine, "VornCacheSize"), size) << changes;
    });
}

}  // namespace
}  // namespace test

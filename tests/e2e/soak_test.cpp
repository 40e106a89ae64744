/*
 * Puts one engine under load from eight threads and checks that nothing is lost, unexplained or
 * left behind. Each Worker rotates through the engine's services and tallies its own failures,
 * while the main thread publishes new rules, lists and definitions and stops the two centres in
 * turn. An atomic flag keeps the workers going until the last round. The tallies are read once the
 * threads are joined; the engine is then closed, and threads, descriptors and files are compared
 * with what was there before.
 */
#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "standins/center/ip_reputation.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/center/url_categories.hpp"
#include "tests/e2e/support/async_call.hpp"
#include "tests/e2e/support/av_fixture.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"

// Every service at once, on eight threads, while rules, lists and definitions are replaced and the Center fails over.
// Bounded by rounds of replacement, not by time.
namespace test {
namespace {

using Family = standin::RuleSets::Family;

constexpr int kWorkers = 8;
constexpr int kRounds = 10;

// Not counted: the one descriptor with which the library's trace channels watch the private folder from their first
// record to the end of the process.
size_t DescriptorCount() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // Listing the folder opens a descriptor of its own, which is counted before and after
        // alike and so cancels out. A descriptor that closes before its link is read gives an
        // empty path and still counts.
        count += std::filesystem::read_symlink(entry.path(), error) != "anon_inode:inotify";
    }
    return count;
}

std::string Descriptors() {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        text +=
            entry.path().filename().string() + "=" + std::filesystem::read_symlink(entry.path(), error).string() + " ";
    }
    return text;
}

// What an engine leaves only while it works: spill files, and files written aside before they replace another.
bool IsTransient(const std::string& path) {
    // The three endings match anywhere, but the drav form must be a whole file name with at least
    // nine upper-case hex digits: a/drav00000001A.dat matches, a/drav1.dat does not.
    static const std::regex kTransient(R"((\.tmp|\.smp|\.urlist)$|(^|/)drav[0-9A-F]{9,}\.dat$)");
    return std::regex_search(path, kTransient);
}

class Soak : public AVFixture {
protected:
    Soak() : AVFixture({.centres = 2}) {
        center.Service<standin::IpReputation>().Set("192.0.2.1", "risk=high");
        center.Service<standin::UrlCategories>().Set({.key = "example.com", .categories = {3, 7}});
        // Round 0 must be in place before the test starts its engine; the replacements begin with
        // round 1.
        PublishRules(0);
        WriteLocalLists(0);
    }

    std::string Keys() const {
        // Category 10 ties the files together: one names it Work, the list assigns example.com to
        // it, and the index points to the list.
        const std::string categories = rules.Write("categories", "[10]\nName=Work\n");
        const std::string index = rules.Write("index", "file://" + rules.Write("list", "i\texample.com\t10\n") + "\n");
        return AVKeys(kReportAtOnce + ";LocalViewEnabled=1;LocalViewCustomRulesEnabled=1;CustomRulesFilePath=" +
                      rules.Path() + ";BestCenterPing=1;PingSwapThreshold=100000;LocalCustomCategories-Enabled=1" +
                      ";LocalCustomCategories-Uri=" + index + ";LocalCustomCategories-DefinitionFileUri=" + categories);
    }

    // Only the version differs between rounds. The compound rule refers to S1 and F1 by name, so
    // the three sets have to keep these names in step.
    void PublishRules(int round) {
        const std::string version = "v" + std::to_string(round);
        auto& sets = center.Service<standin::RuleSets>();
        sets.Publish(Family::Scanner, "k1", standin::ScannerSet(version, 1, {{"qz", "S1,1,0,0,1.5"}}));
        sets.Publish(Family::Fixed, "k1", standin::RecordSet(version, 1, {"cheap pills,F1,1,0,0,2.5"}));
        sets.Publish(Family::Compound, "k1", standin::RecordSet(version, 1, {"(S1 && F1),C1,4,0,0,3"}));
    }

    // Every round changes both files. Round 1, for instance, writes a score of 2 and lists
    // @spam1.com, the domain that the workers' mail comes from.
    void WriteLocalLists(int round) const {
        rules.Write("CustomRules.txt", "body B cheap\\s+pills\nscore B " + std::to_string(round + 1) + "\n");
        rules.Write("lists", "black_from @spam" + std::to_string(round) + ".com\n");
    }

    void PublishDefinitions(int round) {
        // The fixture has published version 100, and rounds 1 to 10 publish 102 to 111, so each
        // archive is newer than the one before.
        const std::string version = std::to_string(101 + round);
        publisher.Publish(standin::FullAVArchive(version, std::string(kThreats) + "Round" + version + " 1 1 <r>\n"));
    }

    // Until the other centre has answered an address query.
    void FailOver(int centre) {
        // Centres are numbered 1 and 2, so 3 - 1 gives 2 and 3 - 2 gives 1.
        const int other = 3 - centre;
        const auto answeredBy = [&] {
            const auto requests = center.Requests(standin::Op::ClassifyIP);
            return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.centre == other; });
        };
        // Counted before the stop, so an answer given while the centre goes down is not missed.
        // The queries come from the workers: without them running, the wait would end in a
        // failure.
        const auto before = answeredBy();
        center.Stop(centre);
        EXPECT_TRUE(Eventually([&] { return answeredBy() > before; })) << "centre " << other;
        center.Start(centre);
    }

    // Kept apart from the two folders that are searched for leftovers at the end.
    TempFolder rules;
};

// Each call ends with a result or with a clear error on the calling thread; each asynchronous one calls back once.
class Worker {
public:
    explicit Worker(ZSDKMain* engine) : engine_(engine) {}

    void Call(int step) {
        static constexpr void (Worker::*kServices[])() = {
            &Worker::ClassifyMessage, &Worker::ClassifyMessageAsync, &Worker::ClassifyUrl,    &Worker::ClassifyUrlAsync,
            &Worker::ClassifyIp,      &Worker::ScanObject,           &Worker::ClassifyCustom, &Worker::ReadCounter,
        };
        (this->*kServices[step % std::size(kServices)])();
    }

    int unclear = 0;        // a failure with no error on record
    int lostCallbacks = 0;  // or callbacks too many

private:
    static constexpr char kMail[] = "Subject: offer\r\nFrom: a@spam1.com\r\n\r\nqz cheap pills http://example.com/\r\n";

    // Failing is allowed while a centre is down, as long as the thread's record says why. The
    // detach comes last because it drops that record, which would otherwise excuse the next call.
    void Expect(bool answered) {
        if (!answered && ZSDKException_GetType() == ZSDK_ERROR_TYPE_NONE) ++unclear;
        ZSDKThread_Detach();
    }

    void ClassifyMessage() { Expect(Classify(engine_, kMail) != nullptr); }
    void ClassifyUrl() { Expect(UrlCat(ZSDKMain_ClassifyUrl(engine_, "http://www.example.com/")) != nullptr); }
    void ClassifyIp() { Expect(Take(ZSDKMain_ClassifyIP(engine_, "192.0.2.1")) != kNull); }
    void ScanObject() { Expect(ScanResults(ZSDKMain_ClassifyObject(engine_, MemoryStream("<alpha>", 3), "a.bin"))); }
    void ClassifyCustom() { Expect(UrlCat(ZSDKMain_CustomClassifyUrl(engine_, "http://www.example.com/")) != nullptr); }

    void ReadCounter() {
        int32_t value = -1;
        // Stricter than Expect: a failed read counts as unclear even with an error on record.
        if (!ZSDKMain_GetCounterInt(engine_, "AVTotalClassifyObjectRequests", &value) || value < 0) ++unclear;
    }

    void ClassifyMessageAsync() {
        const AsyncCall call;
        const Mail mail(engine_, kMail);
        ZSDKMain_ClassifyMessageAsync(engine_, mail, 0, call);
        Settle(call);
    }

    void ClassifyUrlAsync() {
        const AsyncCall call;
        ZSDKMain_ClassifyUrlAsync(engine_, "http://news.example.com/", call);
        Settle(call);
    }

    void Settle(const AsyncCall& call) {
        // An error callback is an answer too. Wait returns after the first callback, and the sum
        // then shows a second one that has already come, such as one of each kind.
        if (!call.Wait() || call.finished + call.failed != 1) ++lostCallbacks;
        ZSDKThread_Detach();
    }

    ZSDKMain* const engine_;
};

TEST_F(Soak, EveryServiceOnEightThreadsThroughReplacementsAndFailOvers) {
    const size_t threadsBefore = ThreadCount();
    const size_t descriptorsBefore = DescriptorCount();
    Engine engine = StartWithBackground(Keys() + ";ValidateConnectionInterval=1");
    // The first scan installs the definitions before the workers need them.
    ASSERT_EQ(Scan(engine, "harmless"), "");

    std::atomic<bool> replacing = true;
    // The vector is complete before any thread starts and each thread uses its own element, so the
    // tallies need no lock.
    std::vector<Worker> workers(kWorkers, Worker(engine));
    std::vector<std::jthread> threads;
    for (int index = 0; index < kWorkers; ++index) {
        threads.emplace_back([&, index] {
            // Twelve consecutive steps cover all eight services, even for a worker that hardly ran
            // before the flag fell: worker 7 makes at least steps 7 to 18.
            for (int step = index; replacing || step < index + 12; ++step) workers[index].Call(step);
        });
    }
    for (int round = 1; round <= kRounds; ++round) {
        PublishRules(round);
        WriteLocalLists(round);
        ZSDKMain_SynchronizePatterns(engine);
        PublishDefinitions(round);
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1) << round;
        // Odd rounds stop centre 2, even rounds centre 1.
        FailOver(1 + round % 2);
    }
    // The flag has to fall first: clearing the vector joins the threads, and they loop for as long
    // as it is set.
    replacing = false;
    threads.clear();

    for (const Worker& worker : workers) {
        EXPECT_EQ(worker.unclear, 0);
        EXPECT_EQ(worker.lostCallbacks, 0);
    }
    EXPECT_EQ(Take(ZSDKMain_GetAVDefFileVersion(engine, 0)), std::to_string(101 + kRounds));
    engine.Reset();

    // Compared at once, without waiting: closing the engine must have ended its threads by the
    // time it returns.
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_TRUE(Eventually([&] { return DescriptorCount() <= descriptorsBefore; })) << Descriptors();
    for (const TempFolder* place : {&folder, &definitions}) {
        for (const std::string& file : place->Files()) EXPECT_FALSE(IsTransient(file)) << file;
    }
}

}  // namespace
}  // namespace test

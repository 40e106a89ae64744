/*
 * Publishes definition archives on a download server inside the test, lets engines update from it,
 * and checks what they make of good, damaged and interrupted updates. The usual path is to start
 * an engine on version 100, publish 101, call ZSDKMain_UpdateAVDefFile, and compare its result,
 * the reported version, a scan verdict and a snapshot of the folders. What is published stays on
 * offer until the next Publish, while AnswerOnce spoils a single request, so the call after it
 * shows whether the engine recovers. Two tests run their own body again in child processes, under
 * ChildProcess::Task().
 */
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/av_fixture.hpp"
#include "tests/e2e/support/killed_child.hpp"

namespace test {
namespace {

using standin::AVArchive;
using standin::AVPublisher;
using standin::FullAVArchive;
using standin::IncrementalAVArchive;
using standin::MakeZip;

// Scanning a text that holds <gamma> gives kGamma only while definitions with this line are
// loaded, so the pair shows that new definitions are in use and not merely on disk.
constexpr char kNewThreat[] = "Gamma 1 1 <gamma>\n";
constexpr char kGamma[] = "Gamma/6/1/1;";

class AVUpdate : public AVFixture {
protected:
    // Every file in the definition folder but the hit file and the lock, and any that was left in the temporary one.
    std::map<std::string, std::string> Files() const {
        // The file name alone is the key. A name found in both folders keeps the content from the
        // temporary one, which is read last, so a leftover there shows up as an extra entry or as
        // changed content.
        std::map<std::string, std::string> files;
        for (const TempFolder* place : {&definitions, &folder}) {
            for (const std::string& name : place->Files()) files[name] = place->Read(name);
        }
        files.erase("antivir-v2-hit.ini");
        files.erase("antivir-v2-update.lock");
        return files;
    }

    static std::string Version(ZSDKMain* engine) { return Take(ZSDKMain_GetAVDefFileVersion(engine, 0)); }
    bool TookFullArchive(const std::string& version) {
        return !server.Requests(AVPublisher::FullFile(version)).empty();
    }
};

// Sixty-four hex digits have the form of a SHA-256 digest, so the value can fail only at the
// comparison with the bytes.
AVArchive WithDigest(AVArchive archive) { return {archive.version, archive.bytes, std::string(64, 'A')}; }
AVArchive WithSize(AVArchive archive) { return {.version = archive.version, .bytes = archive.bytes, .size = "7"}; }

TEST_F(AVUpdate, IncrementsAndFullArchivesArriveWhileScansRun) {
    const Engine engine = StartScanning("LogVirusTransactions=0");
    std::atomic<int> wrongVerdicts = 0;
    std::vector<std::jthread> scanners;
    for (int i = 0; i < 3; ++i) {
        scanners.emplace_back([&](std::stop_token stop) {
            while (!stop.stop_requested()) wrongVerdicts += Scan(engine, "<alpha>") != kAlpha;
        });
    }
    std::string threats = kThreats;
    for (int version = 101; version <= 120; ++version) {
        const std::string id = std::to_string(version);
        const std::string threat = "New" + id + " 1 1 <" + id + ">\n";
        // Odd versions can be reached by an increment, since their base is the version before: 101
        // from 100. Even ones offer just an increment from version 7, which the engine does not
        // have, so 102 must come as a full archive.
        const bool incremental = version % 2 != 0;
        const std::string base = std::to_string(incremental ? version - 1 : 7);
        publisher.Publish(FullAVArchive(id, threats += threat), {IncrementalAVArchive({base, id}, threat)});

        ASSERT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
        EXPECT_EQ(Version(engine), id);
        EXPECT_EQ(Scan(engine, '<' + id + '>'), "New" + id + "/6/1/1;");
        EXPECT_EQ(TookFullArchive(id), !incremental) << id;
    }
    // Destroying a jthread asks it to stop and joins it, so the counter is final when it is read.
    // On an early return from an assertion the same happens before the engine goes, because the
    // scanners are declared after it.
    scanners.clear();
    EXPECT_EQ(wrongVerdicts, 0);
    EXPECT_EQ(Files().size(), 2U);
}

TEST_F(AVUpdate, BadFullArchiveChangesNothing) {
    const AVArchive good = FullAVArchive("101", kNewThreat);
    const standin::ZipEntry main{"antivir-v2.def", "version 101\n", /*deflated=*/false};
    const standin::ZipEntry secondary{"zqengcon-v2.def", "version 101\n"};
    std::string corrupt = MakeZip({secondary, {main.name, main.content + kNewThreat, /*deflated=*/false}});
    // The entry is stored without compression, so its text can be found in the archive. Changing
    // one byte leaves the zip structure whole and breaks just the entry's CRC-32.
    corrupt[corrupt.find("Gamma")] = 'g';
    const std::pair<const char*, AVArchive> cases[] = {
        {"wrong digest", WithDigest(good)},
        {"wrong size", WithSize(good)},
        {"no zip", {"101", "<html>Service unavailable</html>"}},
        {"corrupt entry", {"101", corrupt}},
        {"one file short", {"101", MakeZip({{main.name, "version 100\n"}})}},
        {"way out of the folder", {"101", MakeZip({main, secondary, {"../escaped", "x"}})}},
        {"refused by the library", FullAVArchive("101", "no definition\n")},
    };
    const Engine engine = StartScanning();
    ASSERT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    // The update before this snapshot finds nothing newer than 100 and still returns 1, so a 0
    // below means failure and not merely that there was no news.
    const auto before = Files();
    for (const auto& [fault, archive] : cases) {
        publisher.Publish(archive);
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0) << fault;
        EXPECT_EQ(Files(), before) << fault;
        EXPECT_EQ(Version(engine), "100") << fault;
    }

    publisher.Publish(good);
    for (const char* index : {"<html>Not found</html>",
                              "[z.Current]\nz.Current.name=a\nz.Current.SHA256=\n"
                              "z.Current.size=\nz.Current.defId=101\n"}) {
        server.AnswerOnce(AVPublisher::IndexFile("101"), {.body = index});
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0) << index;
        EXPECT_EQ(Files(), before) << index;
    }
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1) << "an unchanged hit file is acted on again";
    EXPECT_EQ(Scan(engine, "<gamma>"), kGamma);
}

TEST_F(AVUpdate, BadIncrementIsUndoneAndTheFullArchiveTried) {
    const AVArchive good = IncrementalAVArchive({"100", "101"}, kNewThreat);
    const std::pair<const char*, AVArchive> cases[] = {
        {"wrong digest", WithDigest(good)},
        {"wrong size", WithSize(good)},
        {"way out of the folder", {"100", MakeZip({{"../escaped", "x"}})}},
        {"merge stops half-way", IncrementalAVArchive({"100", "101"}, "!fail-merge\n")},
        {"refused after the merge", IncrementalAVArchive({"100", "101"}, "no definition\n")},
    };
    const Engine engine = StartScanning();
    ASSERT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    const auto before = Files();
    for (const auto& [fault, increment] : cases) {
        publisher.Publish(FullAVArchive("101", kNewThreat), {increment});
        // With the full archive out of reach for one request, the call fails and the folder must
        // be back at its state before the increment. If the fallback worked here, the full archive
        // would cover up whatever the increment left.
        server.AnswerOnce(AVPublisher::FullFile("101"), {.status = 503});
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0) << fault;
        EXPECT_EQ(Files(), before) << fault;
    }
    // The last bad increment is still on offer, but the full file is answered again, so the
    // fallback gets to 101.
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    EXPECT_EQ(Scan(engine, "<gamma>"), kGamma);
}

TEST_F(AVUpdate, WithoutBackupsRefusedFilesStopTheScansUntilTheNextUpdate) {
    const Engine engine = StartScanning("AVDefFilesBackupEnabled=0");
    publisher.Publish(FullAVArchive("101", "no definition\n"));
    // No copy of the old files was kept, so after the library's refusal there is nothing to go
    // back to. Scans then fail outright, which a host can tell from an empty verdict.
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0);
    EXPECT_EQ(Version(engine), "");
    EXPECT_EQ(Take(ZSDKMain_GetAVSdkVersion(engine)), "");
    EXPECT_EQ(Scan(engine, "<alpha>"), kScanFailed);

    publisher.Publish(FullAVArchive("102", kNewThreat), {IncrementalAVArchive({"100", "102"}, kNewThreat)});
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    EXPECT_EQ(Scan(engine, "<gamma>"), kGamma);
}

TEST_F(AVUpdate, TellsTheOutcomeOfItsOwnCycleEvenInSleepMode) {
    const Engine engine = StartScanning("SleepMode=1");
    // Each round starts with a good update, so a 0 comes from the answer given in that round. The
    // answers are a server error, a file without the [Current] section, and one whose defId has no
    // value.
    for (const standin::HttpResponse& answer :
         {standin::HttpResponse{.status = 503}, {.body = "[Other]\ndefId=100"}, {.body = "[Current]\ndefId="}}) {
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
        server.AnswerOnce(AVPublisher::kHitFile, answer);
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0) << answer.body;
    }
    EXPECT_EQ(server.Requests(AVPublisher::IndexFile("100")).size(), 1U) << "current definitions need no index";
}

TEST_F(AVUpdate, FetchesTheHitFileAgainWhenItsCopyIsGone) {
    const Engine engine = StartScanning();
    ASSERT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    std::filesystem::remove(definitions.Path("antivir-v2-hit.ini"));
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 0);
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
}

// The second engine finds the folder at the new version already. Merging the increment into it once more, or
// installing the full archive again, would be wrong or wasted.
TEST_F(AVUpdate, AnEngineTakesWhatAnotherHasInstalledInTheFolder) {
    const Engine first = StartScanning();
    // Started before version 101 is published, so that both engines have 100 loaded and the second
    // has something to catch up on.
    const Engine second = StartScanning();
    publisher.Publish(FullAVArchive("101", kNewThreat), {IncrementalAVArchive({"100", "101"}, kNewThreat)});
    ASSERT_EQ(ZSDKMain_UpdateAVDefFile(first), 1);
    const auto installed = Files();
    const size_t requests = server.Requests().size();

    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(second), 1);
    EXPECT_EQ(server.Requests().size(), requests + 1) << "the hit file alone";
    EXPECT_EQ(Files(), installed);
    EXPECT_EQ(Version(second), "101");
    EXPECT_EQ(Scan(second, "<gamma>"), kGamma);
}

// Each child waits until all are ready, starts an engine on the shared definition folder, and leaves the verdict of
// one scan beside it. Each has a download server of its own, which offers the same definitions.
TEST_F(AVUpdate, HostsStartedAtOnceOnOneFolderAllScan) {
    namespace fs = std::filesystem;
    constexpr size_t kHosts = 4;
    const auto countOf = [](const std::string& folder, const std::string& prefix) {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            count += entry.path().filename().string().starts_with(prefix);
        return count;
    };
    // The child runs this same test body and must return from this branch, or it would start
    // children of its own.
    if (const char* const task = ChildProcess::Task()) {
        const std::string shared = task, host = std::to_string(getpid());
        std::ofstream(shared + "ready." + host).close();
        ASSERT_TRUE(Eventually([&] { return fs::exists(shared + "go"); }));
        const std::string verdict = Scan(Start(AVKeys("AVDefPath=" + shared + "definitions")), "<alpha>");
        std::ofstream(shared + "written." + host) << verdict;
        // The parent counts names that start with "verdict." and then reads them. Renaming the
        // finished file keeps it from reading a verdict that is still being written.
        fs::rename(shared + "written." + host, shared + "verdict." + host);
        return;
    }
    for (int round = 0; round < 3; ++round) {
        // Each round needs a new folder, since an old go file would release the children early and
        // old verdicts would count.
        const TempFolder shared;
        fs::create_directory(shared.Path("definitions"));
        std::vector<std::unique_ptr<ChildProcess>> hosts;
        for (size_t i = 0; i < kHosts; ++i) hosts.push_back(std::make_unique<ChildProcess>(shared.Path()));
        ASSERT_TRUE(Eventually([&] { return countOf(shared.Path(), "ready.") == kHosts; }));
        shared.Write("go", "");
        EXPECT_TRUE(Eventually([&] { return countOf(shared.Path(), "verdict.") == kHosts; })) << round;
        for (const std::string& name : shared.Files()) {
            if (name.starts_with("verdict.")) {
                EXPECT_EQ(shared.Read(name), kAlpha) << round;
            }
        }
    }
}

// Another process has installed version 102 meanwhile, which the increment from 100 does not fit.
TEST_F(AVUpdate, AnIncrementIsNotMergedIntoAnotherVersionThanItsOwn) {
    const Engine engine = StartScanning();
    // Puts version 102 and one more threat into both files behind the engine's back. It still has
    // 100 loaded, so by its own version alone the increment from 100 would seem to fit.
    for (const std::string name : {"antivir-v2.def", "zqengcon-v2.def"}) {
        std::string content = definitions.Read(name);
        definitions.Write(name, content.replace(0, content.find('\n'), "version 102") + "Delta 1 1 <delta>\n");
    }
    publisher.Publish(FullAVArchive("101", kNewThreat), {IncrementalAVArchive({"100", "101"}, kNewThreat)});
    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    // The request for the full archive and the loss of Delta prove together that the folder was
    // replaced. A merge would have kept Delta beside Gamma.
    EXPECT_TRUE(TookFullArchive("101"));
    EXPECT_EQ(Scan(engine, "<gamma>"), kGamma);
    EXPECT_EQ(Scan(engine, "<delta>"), "");
}

// Any file that can be opened to read serves as the lock. A link is never followed, so nothing is made where it points,
// and no update is made without the lock.
TEST_F(AVUpdate, TheLockFileMayBeAnyFileButALink) {
    const TempFolder elsewhere;
    const std::string lock = definitions.Path("antivir-v2-update.lock");
    // Besides the outcome, the FIFO case shows that the call comes back at all: an ordinary open
    // for reading waits until some writer opens the other end.
    const struct {
        const char* name;
        std::function<void()> make;
        int updated;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, 1},
        {"read-only",
         [&] {
             std::filesystem::permissions(definitions.Write("antivir-v2-update.lock", ""),
                                          std::filesystem::perms(0444));
         },
         1},
        {"dangling link", [&] { std::filesystem::create_symlink(elsewhere.Path("made"), lock); }, 0},
    };
    const Engine engine = StartScanning();
    int version = 100;
    for (const auto& c : cases) {
        std::filesystem::remove(lock);
        c.make();
        const std::string id = std::to_string(++version);
        publisher.Publish(FullAVArchive(id, kNewThreat));
        EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), c.updated) << c.name;
        EXPECT_EQ(Version(engine), c.updated ? id : std::to_string(version - 1)) << c.name;
        // Takes back the number that was not installed, so that version keeps naming what the
        // engine has. The rows expect 101, 102 and, after the refused 103, still 102.
        if (!c.updated) --version;
    }
    EXPECT_THAT(elsewhere.Files(), testing::IsEmpty());
}

// What an installer in another process leaves when it is killed between the moves of its two files. The engine that
// runs on finds it at its next check, although its own definitions are current.
TEST_F(AVUpdate, AnEngineThatRunsOnUndoesWhatAnInstallerThatDiedLeft) {
    const Engine engine = StartScanning();
    for (const std::string name : {"antivir-v2.def", "zqengcon-v2.def"})
        definitions.Write(name + "_bkp", definitions.Read(name));
    const std::string old = definitions.Read("antivir-v2.def");
    definitions.Write("antivir-v2.def", std::string("version 101\n") + kThreats + kNewThreat);
    definitions.Write("antivir-v2.def.65F0A1B2.tmp", old);
    // One file is at version 101 and the other still at 100. Such a pair does not load, so scans
    // fail until the update restores the old files.
    ASSERT_EQ(Scan(engine, "<alpha>"), kScanFailed);

    EXPECT_EQ(ZSDKMain_UpdateAVDefFile(engine), 1);
    EXPECT_FALSE(std::filesystem::exists(definitions.Path("antivir-v2.def.65F0A1B2.tmp")));
    EXPECT_EQ(Scan(engine, "<alpha>"), kAlpha);
    EXPECT_EQ(Version(engine), "100");
    EXPECT_EQ(definitions.Read("antivir-v2.def"), old);
    EXPECT_FALSE(std::filesystem::exists(definitions.Path("zqengcon-v2.def_bkp")));
}

// The child installs one version after another, by increments and by full archives, until it is killed. Each version
// adds a threat to those of the last.
TEST_F(AVUpdate, AProcessKilledWhileInstallingLeavesTheOldDefinitionsOrTheNewWhole) {
    const auto threat = [](int version) {
        return "T" + std::to_string(version) + " 1 1 <t" + std::to_string(version) + ">\n";
    };
    if (const char* const task = ChildProcess::Task()) {
        const Engine engine = StartScanning(std::string("AVDefPath=") + task);
        std::string threats = kThreats;
        for (int version = 101;; ++version) {
            const std::string id = std::to_string(version);
            std::vector<AVArchive> increments;
            // Odd versions come with an increment from the one before, even ones as a full archive
            // alone, so that the kill can hit both kinds of installation.
            if (version % 2)
                increments.push_back(IncrementalAVArchive({std::to_string(version - 1), id}, threat(version)));
            publisher.Publish(FullAVArchive(id, threats += threat(version)), increments);
            ZSDKMain_UpdateAVDefFile(engine);
        }
    }
    StartScanning();
    // With no hit file on the parent's server, the engines below cannot repair the folder by a
    // download and must work with what the killed child left.
    server.Withdraw(AVPublisher::kHitFile);
    // The steps grow with the count: 1 to 8 one by one, then 10, 12, 14, 16, 19, 22, 25 and 29.
    // Sixteen kills cover the early changes closely and the later ones by sample.
    for (int changes = 1; changes <= 30; changes += 1 + changes / 8) {
        {
            ChildProcess installer(definitions.Path());
            ASSERT_TRUE(KillAtChange(installer, definitions.Path(), "", definitions.Path("antivir-v2.def"), changes));
        }
        const Engine engine = Start(AVKeys("AVWaitForUpdatedDefFiles=0"));
        EXPECT_EQ(Scan(engine, "<alpha>"), kAlpha) << changes;
        const std::string version = Version(engine);
        // Version 100 has no threat of its own to look for. Any later one must detect the threat
        // added with it, which a new version line above old contents would not.
        if (version != "100") {
            EXPECT_EQ(Scan(engine, "<t" + version + ">"), "T" + version + "/6/1/1;") << changes;
        }
    }
}

}  // namespace
}  // namespace test

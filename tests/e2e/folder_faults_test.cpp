#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "standins/center/rule_sets.hpp"
#include "tests/e2e/support/av_fixture.hpp"
#include "tests/support/resident_memory.hpp"

namespace test {
namespace {

using Family = standin::RuleSets::Family;
using standin::RecordSet;

constexpr char kLocalView[] = "LocalViewEnabled=1";

class FolderFaults : public AVFixture {
protected:
    FolderFaults() { sets.Publish(Family::Fixed, "k1", RecordSet("v1", 1, {"cheap pills,F1,1,0,0,2.5"})); }

    standin::RuleSets& sets = center.Service<standin::RuleSets>();
};

// What was left in the temporary folder before the engine starts. A FIFO that the engine opened would keep it waiting
// for good, a link that its probe followed would empty the file it points at, and an index grown sparse to a gibibyte
// would take that much memory if it were read.
TEST_F(FolderFaults, AnOddFileInTheFolderCountsAsMissing) {
    const TempFolder elsewhere;
    const std::string outside = elsewhere.Write("precious", "kept");
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool replaceable;  // An index that is no plain file is never renamed over, so the set is not kept.
    } cases[] = {
        {"drav_findex.dat", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
        {"drav_k1v1f.dat", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, true},
        {"drav_test.tmp", [&](const std::string& path) { ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0); }, true},
        {"drav_findex.dat",
         [](const std::string& path) {
             std::ofstream(path) << "k1v1: 1,1\r\n";
             std::filesystem::resize_file(path, size_t{1} << 30);
         },
         true},
    };
    for (const auto& c : cases) {
        const TempFolder temp;
        temp.Write("drav_findex.dat", "k1v1: 1,1\r\n");
        std::filesystem::remove(temp.Path(c.name));
        c.make(temp.Path(c.name));

        const size_t fetches = sets.FetchCount();
        ResetResidentPeak();
        const double residentBefore = ResidentMegabytes();
        const Engine engine = Start(std::string(kLocalView) + ";TempDir=" + temp.Path());
        ZSDKMain_SynchronizePatterns(engine);
        EXPECT_LT(PeakResidentMegabytes(), residentBefore + 256) << c.name;
        EXPECT_EQ(sets.FetchCount(), fetches + 1) << c.name;
        if (c.replaceable) {
            EXPECT_EQ(Take(ZSDKMain_GetRulesList(engine)), "F1,") << c.name;
        }
        EXPECT_EQ(elsewhere.Read("precious"), "kept") << c.name;
    }
}

// A stream larger than memory takes a spill file in the temporary folder.
TEST_F(FolderFaults, ATemporaryFolderRemovedWhileEnginesRunIsMadeAgain) {
    const std::string large = std::string(20000, 'x') + "<alpha>";
    ASSERT_EQ(chmod(folder.Path().c_str(), 0750), 0);
    const Engine engine = StartScanning();
    for (int round = 0; round < 2; ++round) {
        std::filesystem::remove_all(folder.Path());
        EXPECT_EQ(Scan(engine, large), kAlpha) << round;
        EXPECT_EQ(std::filesystem::status(folder.Path()).permissions(), std::filesystem::perms(0750)) << round;
    }
}

}  // namespace
}  // namespace test

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "standins/center/rule_sets.hpp"
#include "standins/center/scanner_tables.hpp"
#include "tests/e2e/support/message_fixture.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/trace_reader.hpp"

namespace test {
namespace {

namespace fs = std::filesystem;
using Family = standin::RuleSets::Family;
using standin::RecordSet;
using testing::HasSubstr;
using testing::Not;

constexpr char kOffer[] = "Subject: offer\r\n\r\nqz cheap pills\r\n";
constexpr char kAllFourHit[] = "class 4, score 8.5, C1,E1,F1,S1,";

enum class Damage { Cut, Emptied, Noise, Overwritten, Sparse, Folder };

struct DamageName {
    Damage damage;
    const char* name;
};
constexpr DamageName kDamages[] = {
    {Damage::Cut, "cut to half"},
    {Damage::Emptied, "emptied"},
    {Damage::Noise, "filled with noise"},
    {Damage::Overwritten, "five bytes overwritten"},
    {Damage::Sparse, "grown sparse to a gibibyte"},
    {Damage::Folder, "replaced by a folder"},
};

// Does to the file what a partial restore, a full disk, a bad sector or an operator would.
void Spoil(const std::string& path, Damage damage) {
    std::string content = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    std::mt19937 noise(7);
    switch (damage) {
        case Damage::Cut:
            content.resize(content.size() / 2);
            break;
        case Damage::Emptied:
            content.clear();
            break;
        case Damage::Noise:
            for (char& byte : content) byte = static_cast<char>(noise());
            break;
        case Damage::Overwritten:
            for (size_t at = content.size() / 2; at < content.size() / 2 + 5; ++at) content[at] ^= '\xFF';
            break;
        case Damage::Folder:
            fs::remove(path);
            fs::create_directories(path + "/kept");
            return;
        case Damage::Sparse:
            fs::resize_file(path, size_t{1} << 30);
            return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string Describe(ZSDKClass* result) {
    std::ostringstream text;
    text << "class " << ZSDKClass_GetClass(result) << ", score " << ZSDKClass_GetScore(result) << ", "
         << Take(ZSDKClass_GetRules(result));
    return text.str();
}

// A file that the engine keeps, what it traces when the file is not whole, and what its loss costs the spam sample.
struct KeptFile {
    const char* name;  // empty for the ticket, whose name the engine makes up
    const char* failedLoad;
    const char* refusedWrite;  // when a folder stands in the file's place
    const char* judgedWithoutIt;
    const char* neverTraced = "a text that nobody traces";
};
constexpr KeptFile kKeptFiles[] = {
    {"drav_k1v1f.dat", "CFixRuleInstances::LoadInstances() - Load instance ",
     "CFixRuleInstances::DownLoadRuleInstance() - fopen failed for file ", "class 1, score 3, E1,S1,"},
    {"drav_k1v1e.dat", "CEvalRuleInstances::LoadInstances() - Load instance ",
     "CEvalRuleInstances::DownLoadRuleInstance() - fopen failed for file ", "class 1, score 4, F1,S1,"},
    {"drav_k1v1c.dat", "CCompoundRuleInstances::LoadInstances() - Load instance ",
     "CCompoundRuleInstances::DownLoadRuleInstance() - fopen failed for file ", "class 3, score 5.5, E1,F1,S1,"},
    {"drav_k1v1r.dat", "rules::ragel::Instances::LoadInstances() - loading of ragel rule file failed: ",
     "loading rule instance k1 failed: cannot open file: ", "class 1, score 4, E1,F1,"},
    {"", "CSession::LoadAuthenticationDetails - failed to load from persistent storage ",
     "CSession::StoreAuthenticationDetails - failed to store to persistent storage ", kAllFourHit,
     "CSession::LoadAuthenticationDetails - loaded ok"},
};
constexpr const KeptFile& kScannerFile = kKeptFiles[3];

class DamagedFiles : public MessageFixture {
protected:
    DamagedFiles() {
        sets.Publish(Family::Scanner, "k1", standin::ScannerSet("v1", 1, {{"qz", "S1,1,0,0,1.5"}}));
        sets.Publish(Family::Fixed, "k1", RecordSet("v1", 1, {"cheap pills,F1,1,0,0,2.5"}));
        sets.Publish(Family::Eval, "k1", RecordSet("v1", 0, {"REGEX_HEADER_HANDLER,(?i)offer,Subject,E1,1,0,0,1.5,z"}));
        sets.Publish(Family::Compound, "k1", RecordSet("v1", 1, {"(S1 && F1 && E1),C1,4,0,0,3"}));
    }

    // Until the library has found the reader, it may drop what it traces.
    void SetUp() override {
        ZSDKMain* const primer = StartIn("primer");
        ASSERT_TRUE(Eventually([&] {
            Judge(primer);
            return !trace.Records().empty();
        }));
    }

    // The engines pause as they close, so those of a test close together at its end.
    ~DamagedFiles() override {
        std::vector<std::jthread> closing;
        for (Engine& engine : engines) closing.emplace_back([&engine] { engine.Reset(); });
    }

    // With a ticket, and rules of every family fetched into a folder of its own. Unless `inBackground`, only the test
    // works with the Center.
    ZSDKMain* StartIn(const std::string& subfolder, bool inBackground = false) {
        fs::create_directories(folder.Path(subfolder));
        engines.push_back(Start("PersistentSession=1;LocalViewEnabled=1;TempDir=" + folder.Path(subfolder + "/") +
                                (inBackground ? ";BackgroundConnection=1" : "")));
        return engines.back();
    }

    std::string Judge(ZSDKMain* engine) { return Describe(Classify(engine, kOffer)); }

    std::string PathOf(const KeptFile& kept, const std::string& subfolder) const {
        if (*kept.name) return folder.Path(subfolder + "/" + kept.name);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path(subfolder))) {
            if (entry.path().filename().string().starts_with("drav_ps")) return entry.path();
        }
        return "no ticket";
    }

    // What came from the Center since the last call: instances fetched and logins.
    size_t FetchedAgain() {
        const size_t now = sets.FetchCount() + center.Count(standin::Op::Auth);
        return now - std::exchange(fetched, now);
    }

    TraceReader trace{Writer::SharedLibrary};
    standin::RuleSets& sets = center.Service<standin::RuleSets>();
    std::vector<Engine> engines;
    size_t fetched = 0;
};

TEST_F(DamagedFiles, FailToLoadWithATraceAndAreFetchedAgain) {
    for (const KeptFile& kept : kKeptFiles) {
        const std::string subfolder = *kept.name ? kept.name : "ticket";
        ZSDKMain_SynchronizePatterns(StartIn(subfolder));
        const std::string path = PathOf(kept, subfolder);
        FetchedAgain();

        for (const auto& [damage, damageName] : kDamages) {
            // The scanner's tables carry no digest: bytes changed in their midst may still make a table.
            if (&kept == &kScannerFile && damage == Damage::Overwritten) continue;
            const std::string row = subfolder + ", " + damageName;
            Spoil(path, damage);
            const size_t heard = trace.Text().size();
            ResetResidentPeak();
            const double residentBefore = ResidentMegabytes();
            ZSDKMain* const engine = StartIn(subfolder);
            EXPECT_EQ(Judge(engine), kept.judgedWithoutIt) << row;
            // A file of that size that was read whole would take all of that memory.
            if (damage == Damage::Sparse) {
                EXPECT_LT(PeakResidentMegabytes(), residentBefore + 256) << row;
            }
            ZSDKMain_SynchronizePatterns(engine);
            const std::string traced = trace.Text().substr(heard);

            // Noise leaves the ticket with another version, which is refused without a word.
            if (*kept.name || damage != Damage::Noise) {
                EXPECT_THAT(traced, HasSubstr(kept.failedLoad + path)) << row;
            }
            if (damage == Damage::Folder) {
                EXPECT_THAT(traced, HasSubstr(kept.refusedWrite + path)) << row;
            }
            EXPECT_THAT(traced, Not(HasSubstr(kept.neverTraced))) << row;
            EXPECT_EQ(FetchedAgain(), 1u) << row;
            const bool staysDamaged = damage == Damage::Folder && *kept.name;
            EXPECT_EQ(Judge(engine), staysDamaged ? kept.judgedWithoutIt : kAllFourHit) << row;
        }
    }
}

// The next synchronisation of an engine that meets no mail is an hour away by default.
TEST_F(DamagedFiles, AreFetchedAgainByTheNextCycleOfTheService) {
    ZSDKMain_SynchronizePatterns(StartIn("fixed"));
    Spoil(folder.Path("fixed/drav_k1v1f.dat"), Damage::Cut);
    FetchedAgain();

    const size_t fetchedBefore = sets.FetchCount();
    ZSDKMain* const engine = StartIn("fixed", true);
    ASSERT_TRUE(Eventually([&] { return sets.FetchCount() > fetchedBefore; }));
    EXPECT_TRUE(Eventually([&] { return Judge(engine) == kAllFourHit; }));
    EXPECT_EQ(FetchedAgain(), 1u);
}

}  // namespace
}  // namespace test

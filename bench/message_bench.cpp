#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "bench/support/corpus.hpp"
#include "bench/support/sample_rules.hpp"
#include "bench/support/yardstick.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"
#include "tests/support/picture.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/spam_cache_file.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/zip_layouts.hpp"

// Whole messages, through the C interface. The Center is asked for its settings only.
namespace {

using test::FilePart;
using test::MailAbout;
using test::TextPart;

// What the process holds once malloc has given back what it keeps of freed memory.
double TrimmedMegabytes() {
    malloc_trim(0);
    return test::ResidentMegabytes();
}

// An engine that has logged in, with a Center and a folder of its own.
class Gateway {
public:
    enum class Rules { None, Many, Images };
    // What the engine added to the process while it was created and fetched its rules, and what it kept.
    struct Growth {
        double peak;
        double held;
    };

    explicit Gateway(Rules rules) {
        std::string config = center_.Config() + ";TempDir=" + folder_.Path() +
                             ";RPDEnabled=0;QVIPRepRBLEnabled=0;BackgroundConnection=0";
        if (rules == Rules::Images) config += ";ImageQueryMode=1";
        if (rules == Rules::Many) {
            ProvideRules();
            config += ";LocalViewEnabled=1;LocalViewCustomRulesEnabled=1";
        }
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        engine_ = test::Engine(ZSDKMain_Create(config.c_str()));
        ZSDKMain_SynchronizePatterns(engine_);
        loading_ = {.peak = test::PeakResidentMegabytes() - before, .held = TrimmedMegabytes() - before};
        // Without them, a run with rules would measure one without, and look fast.
        rulesMissing_ = rules == Rules::Many && test::Take(ZSDKMain_GetRulesList(engine_)).empty();
    }

    Growth Loading() const { return loading_; }

    void Classify(benchmark::State& state, ZSDKStream* stream) const {
        if (rulesMissing_) state.SkipWithError("the rules did not load");
        if (!GivesVerdict(stream)) state.SkipWithError("no verdict");
    }

    bool GivesVerdict(ZSDKStream* stream) const {
        if (rulesMissing_) return false;
        const test::Message message(ZSDKMain_CreateMessage(engine_));
        ZSDKMessage_SetStream(message, stream);
        return static_cast<bool>(test::Class(ZSDKMain_ClassifyMessage(engine_, message, 0)));
    }

private:
    void ProvideRules() {
        std::vector<standin::ScannerRule> scanner;
        for (const std::string& literal : bench::PickLiterals(1000)) {
            scanner.push_back({literal, 'S' + std::to_string(scanner.size()) + ",1,0,0,1"});
        }
        using enum standin::RuleSets::Family;
        auto& sets = center_.Service<standin::RuleSets>();
        sets.Publish(Scanner, "raw", standin::ScannerSet("1", 2, scanner));
        sets.Publish(Fixed, "raw", standin::RecordSet("1", 2, bench::FixedRecords()));
        sets.Publish(Compound, "all", standin::RecordSet("1", 1, bench::CompoundRecords()));

        std::string lines;
        for (const std::string& line : bench::ExpressionLines()) lines += line + '\n';
        folder_.Write("customRules/CustomRules.txt", lines);
    }

    const test::TempFolder folder_;
    const standin::Center center_{{.logRequests = false}};
    test::Engine engine_;
    Growth loading_{};
    bool rulesMissing_ = false;
};

template <Gateway::Rules kRules>
const Gateway& GatewayWith() {
    static const Gateway gateway(kRules);
    return gateway;
}

// The engine of WithRules, measured once it has fetched its rules and again once a message has gone through all of
// them. It comes first, so that no thread stack that an earlier engine left to reuse hides part of it.
void EngineWithRules(benchmark::State& state) {
    for (auto _ : state) {
        const Gateway gateway(Gateway::Rules::Many);
        const double loaded = TrimmedMegabytes();
        gateway.Classify(state, test::MemoryStream(bench::Corpus().front()));
        state.counters["loading_peak_MB"] = gateway.Loading().peak;
        state.counters["loaded_MB"] = gateway.Loading().held;
        state.counters["working_MB"] = gateway.Loading().held + TrimmedMegabytes() - loaded;
    }
}
BENCHMARK(EngineWithRules)->Iterations(1)->Unit(benchmark::kMillisecond);

// A rule name or a word of `length` letters that ends in the number `n`.
std::string Numbered(char prefix, size_t n, size_t length) {
    const std::string number = std::to_string(n);
    return prefix + std::string(length - 1 - number.size(), '0') + number;
}

// A large rule set of the Center, of ordinary records, fetched by an engine that has logged in. "added_per_record_byte"
// is what its synchronisation adds to the process at the peak, for each byte of its records (each line included), and
// "rules_kept" how many of its rules then score. Targets: all kept, within 24 (fixed strings), 40 (eval rules) or 16
// (compound rules) times the records, or 128 MiB.
void CenterRuleSet(benchmark::State& state, standin::RuleSets::Family family, int scanMode, size_t rules,
                   std::string (*record)(size_t n)) {
    std::vector<std::string> records;
    double recordBytes = 0;
    for (size_t n = 0; n < rules; ++n) {
        records.push_back(record(n));
        recordBytes += static_cast<double>(records.back().size() + std::string_view("x-prf-class: \r\n").size());
    }
    const test::TempFolder folder;
    standin::Center center({.logRequests = false});
    const test::Engine engine(ZSDKMain_Create((center.Config() + ";TempDir=" + folder.Path() +
                                               ";LocalViewEnabled=1;RPDEnabled=0;QVIPRepRBLEnabled=0;"
                                               "BackgroundConnection=0")
                                                  .c_str()));
    ZSDKMain_SynchronizePatterns(engine);
    center.Service<standin::RuleSets>().Publish(family, "big", standin::RecordSet("1", scanMode, records));
    records = {};
    for (auto _ : state) {
        const double before = TrimmedMegabytes();
        test::ResetResidentPeak();
        ZSDKMain_SynchronizePatterns(engine);
        state.counters["added_per_record_byte"] = (test::PeakResidentMegabytes() - before) * (1 << 20) / recordBytes;
    }
    const std::string names = test::Take(ZSDKMain_GetRulesList(engine));
    const auto kept = std::ranges::count(names, ',');
    if (static_cast<size_t>(kept) != rules) state.SkipWithError("the engine holds too few of the rules");
    state.counters["rules_kept"] = static_cast<double>(kept);
    state.counters["records_MB"] = recordBytes / 1e6;
}
BENCHMARK_CAPTURE(CenterRuleSet, fixed_strings, standin::RuleSets::Family::Fixed, 1, 600'000,
                  [](size_t n) {
                      return "offer " + Numbered('w', n, 16) + " now," + Numbered('F', n, 12) + ",4,2,0,1";
                  })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CenterRuleSet, eval_header_rules, standin::RuleSets::Family::Eval, 0, 100'000,
                  [](size_t n) {
                      return "REGEX_HEADER_HANDLER,(?i)\\b" + Numbered('w', n, 12) + "\\s+(?:offer|deal)\\b,Subject," +
                             Numbered('E', n, 12) + ",3,2,0,1.5,z";
                  })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CenterRuleSet, compound_rules, standin::RuleSets::Family::Compound, 1, 300'000,
                  [](size_t n) { return "(1.5 + 2 > 3)," + Numbered('C', n, 14) + ",3,2,0,1"; })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void ClassifyCorpus(benchmark::State& state, const Gateway& gateway) {
    const std::deque<test::MemoryStream> streams(bench::Corpus().begin(), bench::Corpus().end());
    for (auto _ : state) {
        for (const test::MemoryStream& stream : streams) gateway.Classify(state, stream);
    }
    state.SetBytesProcessed(state.iterations() * bench::CorpusBytes());
    if (state.threads() == 1) bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}

void OnOneAndEightThreads(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();
}

// Targets: at most 8 and 50 times the yardstick; on 8 threads, at least 80% of the yardstick's own gain.
void WithoutRules(benchmark::State& state) { ClassifyCorpus(state, GatewayWith<Gateway::Rules::None>()); }
void WithRules(benchmark::State& state) { ClassifyCorpus(state, GatewayWith<Gateway::Rules::Many>()); }
BENCHMARK(WithoutRules)->Apply(OnOneAndEightThreads);
BENCHMARK(WithRules)->Apply(OnOneAndEightThreads);

void Yardstick(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& message : bench::Corpus()) bench::RunYardstick(message);
    }
    state.SetBytesProcessed(state.iterations() * bench::CorpusBytes());
}
BENCHMARK(Yardstick)->Apply(OnOneAndEightThreads);

using Seconds = std::chrono::duration<double>;
constexpr int kGainThreads = 8;
// Runs once over the corpus on the worker numbered by its argument, of those that run at once.
using CorpusPass = std::function<void(int worker)>;

// The time that `threads` threads take to run `pass` `passes` times each.
Seconds TimeOnThreads(int threads, int passes, const CorpusPass& pass) {
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> workers;
        for (int worker = 0; worker < threads; ++worker) {
            workers.emplace_back([&, worker] {
                for (int done = 0; done < passes; ++done) pass(worker);
            });
        }
    }
    return std::chrono::steady_clock::now() - start;
}

// How much faster eight threads go through the corpus than one, as each runs over it as often as one thread can in
// about half a second.
double EightThreadSpeedUp(const CorpusPass& pass) {
    const Seconds once = TimeOnThreads(1, 1, pass);
    const int passes = std::max(1, static_cast<int>(0.5 / once.count()));
    return kGainThreads * TimeOnThreads(1, passes, pass) / TimeOnThreads(kGainThreads, passes, pass);
}

// What eight threads gain over one, as a share of what the yardstick gains on as many in the same run, so that it is
// the engine's scaling that shows and not the machine's. Target: at least 80%.
void EightThreadGain(benchmark::State& state) {
    // A stream keeps its place, so each worker reads streams of its own.
    std::vector<std::deque<test::MemoryStream>> streams;
    for (int worker = 0; worker < kGainThreads; ++worker)
        streams.emplace_back(bench::Corpus().begin(), bench::Corpus().end());
    std::atomic<bool> failed = false;
    const auto classifyAll = [&](const Gateway& gateway) {
        return [&](int worker) {
            for (const test::MemoryStream& stream : streams[worker]) {
                if (!gateway.GivesVerdict(stream)) failed = true;
            }
        };
    };
    const CorpusPass yardstick = [](int) {
        for (const std::string& message : bench::Corpus()) bench::RunYardstick(message);
    };
    for (auto _ : state) {
        const double yardstickSpeedUp = EightThreadSpeedUp(yardstick);
        state.counters["no_rules_percent"] =
            100 * EightThreadSpeedUp(classifyAll(GatewayWith<Gateway::Rules::None>())) / yardstickSpeedUp;
        state.counters["with_rules_percent"] =
            100 * EightThreadSpeedUp(classifyAll(GatewayWith<Gateway::Rules::Many>())) / yardstickSpeedUp;
    }
    if (failed) state.SkipWithError("no verdict");
}
BENCHMARK(EightThreadGain)->Iterations(1)->Unit(benchmark::kSecond);

double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Targets: an idle engine holds at most 30 MB and keeps under 0.1% of one core busy. It has logged in and runs its
// background cycles.
void IdleEngine(benchmark::State& state) {
    constexpr std::chrono::seconds kIdleTime{10};
    const standin::Center center({.logRequests = false});
    const test::TempFolder folder;
    for (auto _ : state) {
        const double before = TrimmedMegabytes();
        const test::Engine engine(ZSDKMain_Create((center.Config() + ";TempDir=" + folder.Path()).c_str()));
        if (!engine || ZSDKMain_Authenticate(engine) != 0) return state.SkipWithError("the engine did not log in");
        const double held = test::ResidentMegabytes() - before;
        const double busyBefore = ProcessCpuSeconds();
        std::this_thread::sleep_for(kIdleTime);
        state.counters["engine_MB"] = held;
        state.counters["idle_core_percent"] = 100 * (ProcessCpuSeconds() - busyBefore) / kIdleTime.count();
    }
}
BENCHMARK(IdleEngine)->Iterations(1)->Unit(benchmark::kSecond);

// Target: what the cache keeps (10,000 entries by default), whatever the length of the file.
void LoadSpamCache(benchmark::State& state) {
    constexpr size_t kRecords = 400'000;
    const standin::Center center({.logRequests = false});
    const test::TempFolder folder;
    const std::string path = folder.Write("spam.cache", test::SpamCacheFileOf(kRecords));
    const test::Engine engine(ZSDKMain_Create((center.Config() + ";TempDir=" + folder.Path()).c_str()));
    for (auto _ : state) {
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        ZSDKMain_LoadCache(engine, path.c_str());
        state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
        state.counters["load_peak_MB"] = test::PeakResidentMegabytes() - before;
    }
}
BENCHMARK(LoadSpamCache)->Iterations(1)->Unit(benchmark::kMillisecond);

// Target: flat. Each message has a subject of its own, so that every cache fills to its limit in the first 20,000;
// the other 180,000 must add nothing.
void ManyMessages(benchmark::State& state) {
    constexpr size_t kMessages = 200'000, kWarm = 20'000;
    const Gateway& gateway = GatewayWith<Gateway::Rules::None>();
    const std::vector<std::string>& corpus = bench::Corpus();
    for (auto _ : state) {
        double warm = 0;
        for (size_t done = 0; done < kMessages; ++done) {
            if (done == kWarm) warm = TrimmedMegabytes();
            gateway.Classify(
                state, test::MemoryStream("Subject: " + std::to_string(done) + "\r\n" + corpus[done % corpus.size()]));
        }
        state.counters["growth_MB"] = TrimmedMegabytes() - warm;
    }
}
BENCHMARK(ManyMessages)->Iterations(1)->Unit(benchmark::kSecond);

std::string Repeat(std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Each makes a message of the size that its name says, times `scale`.
std::string Attachment100MB(size_t scale) {
    return MailAbout("a", {FilePart("a.exe", Repeat("MZ!", scale * 25'000'000))});
}

std::string Text100MB(size_t scale) {
    return MailAbout(
        "a", {TextPart(Repeat("<p>Some words, and http://example.com/link</p>\r\n", scale * 2'100'000), "html")});
}

std::string Line50MB(size_t scale) {
    return MailAbout("a", {TextPart("http://" + Repeat("word/", scale * 10'000'000), "html")});
}

std::string NinetyNineLevels() {
    std::string wrappers;
    for (int level = 0; level < 99; ++level) {
        const std::string boundary = std::to_string(level);
        wrappers += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
    }
    return wrappers;
}

std::string DeepLine50MB(size_t scale) { return NinetyNineLevels() + TextPart(Repeat("word ", scale * 10'000'000)); }

// Each level of nesting looks for its own delimiter among the same lines.
std::string DeepText50MB(size_t scale) {
    return NinetyNineLevels() +
           TextPart(Repeat("<p>Some words, and http://example.com/link</p>\r\n", scale * 1'050'000), "html");
}

// Lines that begin with two dashes but close no level, beside lines as long that do not.
std::string DeepDashLines10MB(size_t scale) {
    return NinetyNineLevels() + TextPart(Repeat("--x\r\n", scale * 2'000'000));
}
std::string DeepPlainLines10MB(size_t scale) {
    return NinetyNineLevels() + TextPart(Repeat("x--\r\n", scale * 2'000'000));
}
// The same lines, with one every 4 KB that ends a part of the 98th level, far down the nest: only that level need
// search them.
std::string DeepDashLinesEndingParts10MB(size_t scale) {
    return NinetyNineLevels() + TextPart(Repeat(Repeat("--x\r\n", 800) + "--97\r\n\r\n", scale * 2'500));
}

// Lines of a boundary of the nest with a blank before the closing dashes, which close no level, and parts of a line
// each, behind 99 levels and at the top; beside them flat text as large.
std::string DeepBlankDashLines8MB(size_t scale) {
    return NinetyNineLevels() + TextPart(Repeat("--50 --\r\n", scale * 1'000'000));
}
std::string TinyParts(size_t scale) {
    return "Content-Type: multipart/mixed; boundary=t\r\n\r\n--t\r\n" + Repeat("\r\nx\r\n--t\r\n", scale * 800'000);
}
std::string DeepTinyParts8MB(size_t scale) { return NinetyNineLevels() + TinyParts(scale); }
std::string TinyParts8MB(size_t scale) { return MailAbout("a", {TinyParts(scale)}); }
std::string Text8MB(size_t scale) {
    return MailAbout("a", {TextPart(Repeat("Some words on a line of text.\r\n", scale * 260'000))});
}

std::string Header10MB(size_t scale) {
    return Repeat("Received: from [198.51.100.1]\r\n", scale * 330'000) + MailAbout("a");
}

std::string Nested10000(size_t scale) { return Repeat("Content-Type: text/plain; name=m.eml\r\n\r\n", scale * 10'000); }

std::string Links100000(size_t scale) {
    std::string text;
    for (size_t i = 0; i < scale * 100'000; ++i)
        text += "<a href=\"http://example.com/" + std::to_string(i) + "\">\r\n";
    return MailAbout("a", {TextPart(text, "html")});
}

// One multipart is read only up to its hundredth part, so they come as a tree: ten to the power of `levels` leaves.
std::string TreeOf(const std::string& leaf, size_t scale, int levels = 5) {
    std::string tree = leaf;
    for (int level = 0; level < levels; ++level) {
        tree = test::Multipart(std::vector(10, tree), std::string(1, static_cast<char>('a' + level)));
    }
    return MailAbout("a", std::vector(scale, tree));
}

std::string Parts100000(size_t scale) { return TreeOf(TextPart("text"), scale); }

std::string Zips100000(size_t scale) { return TreeOf(FilePart("a.zip", standin::MakeZip({{"a.exe", "MZ"}})), scale); }

std::string Entries65000(size_t scale) {
    const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(65'000, {"a.exe", "MZ", false}));
    return MailAbout("a", std::vector(scale, FilePart("a.zip", zip)));
}

// A thousand zips of sixteen directories each, and the last local header spoilt: a reader that weighs directories
// against each other checks each one again for every rival.
std::string WeighedZips1000(size_t scale) {
    std::string zip = test::ZipWithShorterDirectories(16, 16);
    zip[zip.rfind("PK\x03\x04") + 4] = 'x';
    return TreeOf(FilePart("a.zip", zip), scale, 3);
}

// A zip that unpacks to more than is read of messages, and then to as many programs as get records, each cut at the
// size limit of an entry.
std::string RecordsBehindMessages(size_t scale) {
    const std::string content = Repeat("word ", 106'000);
    std::vector<standin::ZipEntry> entries(140, {"m.eml", "Subject: s\r\n\r\n" + content});
    for (int i = 0; i < 100; ++i) entries.push_back({"a.exe", std::to_string(i) + content});
    return MailAbout("a", std::vector(scale, FilePart("a.zip", standin::MakeZip(entries))));
}

// Zips whose shape costs some zip readers far more than their size, each at its worst, and beside each an ordinary zip
// as large: entries of a kilobyte.
std::string AsMail(const std::string& zip, size_t scale) {
    return MailAbout("a", std::vector(scale, FilePart("a.zip", zip)));
}

std::string OrdinaryZipAsLarge(const std::string& zip) {
    return standin::MakeZip(std::vector<standin::ZipEntry>(zip.size() / 1100, {"a.txt", Repeat("word ", 200), false}));
}

const std::string& ExtraFieldsWeighed() {
    static const std::string zip = test::ZipWeighingExtraFields(115, 16'383);
    return zip;
}
const std::string& ExtraFieldsListed() {
    static const std::string zip = test::ZipOfDirectoryExtraFields(450, 16'383);
    return zip;
}
const std::string& EntriesSharingAStream() {
    static const std::string zip = test::ZipSharingOneStream(1000, 400'000);
    return zip;
}
const std::string& DirectoriesReadPastTheirEnd() {
    static const std::string zip = test::ZipOfDirectoriesReadPastTheirEnd(20'000, 2900);
    return zip;
}
const std::string& DirectoriesOverARefusedHeader() {
    static const std::string zip = test::ZipOfDirectoriesOverARefusedHeader(2900, 16'382);
    return zip;
}
const std::string& ShorterDirectories() {
    static const std::string zip = test::ZipWithShorterDirectories(8000, 5);
    return zip;
}
const std::string& NamesSharingAHash() {
    static const std::string zip = test::ZipOfNamesSharingAHash(15);
    return zip;
}

// Each bzip2 stream decodes a whole block for its 150 bytes before it fails.
const std::string& DamagedBzip2Blocks() {
    static const std::string zip = test::ZipOfDamagedBzip2Blocks(10'000);
    return zip;
}
std::string ZipDamagedBzip2Blocks(size_t scale) { return AsMail(DamagedBzip2Blocks(), scale); }
std::string OrdinaryAsDamagedBzip2Blocks(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(DamagedBzip2Blocks()), scale);
}

// Entries that take turns between two local headers 30 KB apart, the later first.
const std::string& EntriesTakingTurns() {
    static const std::string zip = test::ZipOfEntriesTakingTurns(20'000, 30'000);
    return zip;
}
std::string ZipEntriesTakingTurns(size_t scale) { return AsMail(EntriesTakingTurns(), scale); }
std::string OrdinaryAsEntriesTakingTurns(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(EntriesTakingTurns()), scale);
}
// The same programs as a writer lays them out, each behind its own local header: an ordinary zip of as many entries.
std::string EntriesTakingTurnsInFileOrder(size_t scale) {
    return AsMail(standin::MakeZip(std::vector<standin::ZipEntry>(20'001, {"a.exe", "MZ", false})), scale);
}

// 100,000 folders for each step of scale, taking turns among local headers: 5 of them 75 KB apart, 8 of them 30 KB
// apart in strides of 3, 64 of them 5 KB apart in strides of 31, 1,000 of them close together in strides of 499; each
// as large as the first, and beside them an ordinary zip as large and one of as many folders.
std::string ZipFoldersTakingTurns5(size_t scale) {
    return AsMail(test::ZipOfFoldersTakingTurns(100'000 * scale, 5, 75'000), 1);
}
std::string ZipFoldersTakingTurns8(size_t scale) {
    return AsMail(test::ZipOfFoldersTakingTurns(100'000 * scale, 8, 30'000, 3), 1);
}
std::string ZipFoldersTakingTurns64(size_t scale) {
    return AsMail(test::ZipOfFoldersTakingTurns(100'000 * scale, 64, 5000, 31), 1);
}
std::string ZipFoldersTakingTurns1000(size_t scale) {
    return AsMail(test::ZipOfFoldersTakingTurns(100'000 * scale, 1000, 100, 499), 1);
}
std::string OrdinaryAsFoldersTakingTurns(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(test::ZipOfFoldersTakingTurns(100'000 * scale, 5, 75'000)), 1);
}
std::string ZipOfFoldersInFileOrder(size_t scale) {
    return AsMail(standin::MakeZip(std::vector<standin::ZipEntry>(100'000 * scale, {"d0/", "", false})), 1);
}

// A directory that lists its 200,000 entries in another order than their data lies, each far from the last.
const std::string& ShuffledDirectory() {
    static const std::string zip = test::ZipOfShuffledEntries(200'000, Repeat("word ", 4));
    return zip;
}
std::string ZipShuffledDirectory(size_t scale) { return AsMail(ShuffledDirectory(), scale); }
std::string OrdinaryAsShuffledDirectory(size_t scale) { return AsMail(OrdinaryZipAsLarge(ShuffledDirectory()), scale); }
// The same directory in an order drawn at random, and one of as many programs, whose data is read too.
const std::string& RandomOrderDirectory() {
    static const std::string zip = test::ZipOfEntriesInRandomOrder(200'000, "a.txt", Repeat("word ", 4));
    return zip;
}
std::string ZipRandomOrderDirectory(size_t scale) { return AsMail(RandomOrderDirectory(), scale); }
const std::string& RandomOrderPrograms() {
    static const std::string zip = test::ZipOfEntriesInRandomOrder(200'000, "a.exe", "MZ" + Repeat("word ", 4));
    return zip;
}
std::string ZipRandomOrderPrograms(size_t scale) { return AsMail(RandomOrderPrograms(), scale); }
// The same programs in the order in which they lie.
std::string ZipProgramsInFileOrder(size_t scale) {
    return AsMail(
        standin::MakeZip(std::vector<standin::ZipEntry>(200'000, {"a.exe", "MZ" + Repeat("word ", 4), false})), scale);
}

// A thousand zips of shapes that once stood just under a bound of their own.
std::string UnderWeighingBound1000(size_t scale) {
    return TreeOf(FilePart("a.zip", test::ZipWeighingExtraFields(1, 150)), scale, 3);
}
// Four copies of a directory of small files, and one alone.
std::string UnderEntryWeighingBound1000(size_t scale) {
    return TreeOf(FilePart("a.zip", test::ZipWithShorterDirectories(20, 4)), scale, 3);
}
std::string OneDirectoryAsUnderEntryWeighingBound1000(size_t scale) {
    return TreeOf(FilePart("a.zip", test::ZipWithShorterDirectories(20, 1)), scale, 3);
}
std::string UnderExtraFieldBound1000(size_t scale) {
    return TreeOf(FilePart("a.zip", test::ZipOfDirectoryExtraFields(1, 1000)), scale, 3);
}

// A thousand zips whose local headers share one block of extra fields.
std::string OverlappingLocalHeaders1000(size_t scale) {
    return TreeOf(FilePart("a.zip", test::ZipOfOverlappingLocalHeaders(1000, 7800)), scale, 3);
}
std::string OrdinaryAsOverlappingLocalHeaders1000(size_t scale) {
    return TreeOf(FilePart("a.zip", OrdinaryZipAsLarge(test::ZipOfOverlappingLocalHeaders(1000, 7800))), scale, 3);
}

std::string ZipExtraFieldsWeighed(size_t scale) { return AsMail(ExtraFieldsWeighed(), scale); }
std::string ZipExtraFieldsListed(size_t scale) { return AsMail(ExtraFieldsListed(), scale); }
std::string ZipEntriesSharingAStream(size_t scale) { return AsMail(EntriesSharingAStream(), scale); }
std::string ZipNamesSharingAHash(size_t scale) { return AsMail(NamesSharingAHash(), scale); }
std::string ZipShorterDirectories(size_t scale) { return AsMail(ShorterDirectories(), scale); }
std::string OrdinaryAsShorterDirectories(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(ShorterDirectories()), scale);
}
std::string ZipDirectoriesReadPastTheirEnd(size_t scale) { return AsMail(DirectoriesReadPastTheirEnd(), scale); }
std::string ZipDirectoriesOverARefusedHeader(size_t scale) { return AsMail(DirectoriesOverARefusedHeader(), scale); }
std::string OrdinaryAsDirectoriesOverARefusedHeader(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(DirectoriesOverARefusedHeader()), scale);
}
std::string OrdinaryAsDirectoriesReadPastTheirEnd(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(DirectoriesReadPastTheirEnd()), scale);
}
std::string OrdinaryAsExtraFieldsWeighed(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(ExtraFieldsWeighed()), scale);
}
std::string OrdinaryAsExtraFieldsListed(size_t scale) { return AsMail(OrdinaryZipAsLarge(ExtraFieldsListed()), scale); }
std::string OrdinaryAsEntriesSharingAStream(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(EntriesSharingAStream()), scale);
}
// The same directory with names that hash apart.
std::string OrdinaryAsNamesSharingAHash(size_t scale) {
    std::string zip = NamesSharingAHash();
    size_t index = 0;
    for (size_t at = 0; (at = zip.find("PK\x01\x02", at)) != std::string::npos; at += 46) {
        const std::string digits = std::to_string(100'000 + index++);
        zip.replace(at + 46, digits.size(), digits);
    }
    return AsMail(zip, scale);
}

// Shapes on which zip readers disagree, or that once cost far more than their size, each beside an ordinary zip as
// large.
const std::string& MiscountingEndRecords() {
    static const std::string zip = test::ZipOfMiscountingEndRecords(2979);
    return zip;
}
// A thousand zips whose tails are end records.
std::string ZipMiscountingEndRecords1000(size_t scale) {
    return TreeOf(FilePart("a.zip", MiscountingEndRecords()), scale, 3);
}
std::string OrdinaryAsMiscountingEndRecords1000(size_t scale) {
    return TreeOf(FilePart("a.zip", OrdinaryZipAsLarge(MiscountingEndRecords())), scale, 3);
}
// Twenty of them inside one zip.
std::string ZipOfMiscountingZips(size_t scale) {
    return AsMail(standin::MakeZip(std::vector<standin::ZipEntry>(20, {"in.zip", MiscountingEndRecords(), false})),
                  scale);
}
std::string OrdinaryAsZipOfMiscountingZips(size_t scale) {
    const std::string inner = OrdinaryZipAsLarge(MiscountingEndRecords());
    return AsMail(standin::MakeZip(std::vector<standin::ZipEntry>(20, {"in.zip", inner, false})), scale);
}
// A thousand files with paths of 200 bytes, each stored twice, as a tool that appends updated files writes them.
const std::string& LongNamesStoredTwice() {
    static const std::string zip = [] {
        std::vector<standin::ZipEntry> entries;
        for (int i = 0; i < 1000; ++i)
            entries.push_back({std::string(196, 'p') + std::to_string(1000 + i), "x", false});
        entries.insert(entries.end(), entries.begin(), entries.end());
        return standin::MakeZip(entries);
    }();
    return zip;
}
std::string ZipLongNamesStoredTwice(size_t scale) { return AsMail(LongNamesStoredTwice(), scale); }
std::string OrdinaryAsLongNamesStoredTwice(size_t scale) {
    return AsMail(OrdinaryZipAsLarge(LongNamesStoredTwice()), scale);
}
// A directory of 16 MB of empty entries.
const std::string& EmptyRecords() {
    static const std::string zip = test::ZipOfEmptyRecords(350'000);
    return zip;
}
std::string ZipEmptyRecords16MB(size_t scale) { return AsMail(EmptyRecords(), scale); }
std::string OrdinaryAsEmptyRecords16MB(size_t scale) { return AsMail(OrdinaryZipAsLarge(EmptyRecords()), scale); }
// An ordinary zip of 300,000 empty files, 29 MB.
const std::string& EmptyFiles() {
    static const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(300'000, {"a.txt", "", false}));
    return zip;
}
std::string ZipEmptyFiles29MB(size_t scale) { return AsMail(EmptyFiles(), scale); }
std::string OrdinaryAsEmptyFiles29MB(size_t scale) { return AsMail(OrdinaryZipAsLarge(EmptyFiles()), scale); }
// Two zips one behind the other.
const std::string& ZipsOneBehindTheOther() {
    static const std::string zip = [] {
        const std::string half =
            standin::MakeZip(std::vector<standin::ZipEntry>(500, {"a.txt", Repeat("word ", 200), false}));
        return half + half;
    }();
    return zip;
}
std::string ZipBehindAZip(size_t scale) { return AsMail(ZipsOneBehindTheOther(), scale); }
std::string OrdinaryAsZipBehindAZip(size_t scale) { return AsMail(OrdinaryZipAsLarge(ZipsOneBehindTheOther()), scale); }

// Zipped messages that spend the budget of bytes without records, and then one with a program attached.
std::string ProgramBehindMessages(size_t scale) {
    std::vector<standin::ZipEntry> entries(129, {"m.eml", "Subject: s\r\n\r\n" + Repeat("word ", 106'000)});
    entries.push_back({"n.eml", MailAbout("program", {FilePart("evil.exe", "MZ")})});
    return MailAbout("a", std::vector(scale, FilePart("a.zip", standin::MakeZip(entries))));
}

// At twice the scale, as deep as messages and parts go together: 51 attached messages, one inside the other, each 100
// parts deep; at the first, 25. Every level reads all that it holds, so twice as deep costs four times as much.
std::string DeepMessages5100(size_t scale) {
    std::string mail = FilePart("core.exe", "1");
    for (int message = static_cast<int>(51 * scale / 2); message >= 0; --message) {
        for (int level = message == 0 ? 99 : 100; level > 0; --level) {
            mail = test::Multipart({mail}, "m" + std::to_string(message) + "l" + std::to_string(level));
        }
        if (message > 0) mail = "Content-Type: text/plain; name=m.eml\r\n\r\n" + mail;
    }
    return test::Multipart({mail}, "top");
}

// Beside it, a flat message as large, and as many entities as the nest has, each with its header, in ten by ten parts
// of as many multiparts as the nest has messages: what the entities cost at least.
std::string FlatAsDeepMessages5100(size_t scale) {
    const std::string line = "Some words on a line of text.\r\n";
    return MailAbout("a", {TextPart(Repeat(line, DeepMessages5100(scale).size() / line.size()))});
}
std::string PartsAsDeepMessages5100(size_t scale) { return TreeOf(TextPart("text"), 51 * scale / 2, 2); }

// A line of 300,000 bytes at the bottom of the same nest, which every level of every message waits for.
std::string LineInside5100Levels(size_t scale) {
    std::string mail = TextPart(Repeat("x", scale * 300'000));
    for (int message = 50; message >= 0; --message) {
        for (int level = 99; level > 0; --level) {
            mail = test::Multipart({mail}, "m" + std::to_string(message) + "l" + std::to_string(level));
        }
        if (message > 0) mail = "Content-Type: text/plain; name=m.eml\r\n\r\n" + mail;
    }
    return mail;
}

// 10 MB of text in the deepest of 51 attached messages, each a part of the one around it, which reads it once more.
std::string TextInside51Messages10MB(size_t scale) {
    std::string mail = MailAbout("a", {TextPart(Repeat("Some words on a line of text.\r\n", scale * 320'000))});
    for (int message = 0; message < 51; ++message) {
        mail = test::Multipart({"Content-Type: text/plain; name=m.eml\r\n\r\n" + mail}, "b" + std::to_string(message));
    }
    return mail;
}

std::string ZipBomb(size_t scale) {
    std::string bomb = TextPart(Repeat("word ", 100'000));
    for (int level = 0; level < 5; ++level) {
        bomb = FilePart("a.zip", standin::MakeZip(std::vector<standin::ZipEntry>(20, {"m.eml", bomb})));
    }
    return MailAbout("a", std::vector(scale, bomb));
}

// Rows of zeros, deflated as they go, so that no picture of that size is ever held.
std::string DeflatedZeros(size_t rowBytes, size_t rows) {
    z_stream zlib{};
    deflateInit(&zlib, Z_BEST_COMPRESSION);
    std::string row(rowBytes, '\0'), out;
    std::string buffer(1 << 16, '\0');
    for (size_t y = 0; y <= rows; ++y) {
        const bool last = y == rows;
        zlib.next_in = reinterpret_cast<Bytef*>(row.data());
        zlib.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            zlib.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zlib.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zlib, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.data(), buffer.size() - zlib.avail_out);
        } while (zlib.avail_out == 0);
    }
    deflateEnd(&zlib);
    return out;
}

std::string ImageMail(const std::string& name, const std::string& image) {
    return MailAbout("a", {FilePart(name, image, "image/" + name.substr(name.find('.') + 1))});
}

// 10,000 by 10,000 pixels, 300 MB when decoded, in a file of 300 KB.
std::string PngBomb(size_t scale) {
    const uint32_t side = 10'000;
    const uint32_t height = side * static_cast<uint32_t>(scale);
    std::string png = test::PngFile({.width = side, .height = 1}, {std::string(3 * side, '\0')});
    const std::string header = test::PngChunk(
        "IHDR", std::string("\0\0\x27\x10", 4) +
                    std::string{char(height >> 24), char(height >> 16), char(height >> 8), char(height)} +
                    std::string("\x08\x02\0\0\0", 5));
    const std::string pixels = test::PngChunk("IDAT", DeflatedZeros(3 * side + 1, height));
    return ImageMail("a.png", png.substr(0, 8) + header + pixels + png.substr(png.find("IEND") - 4));
}

// A screen and a frame of 65,535 by 65,535 pixels that come with almost no data.
std::string EmptyGiantGifs(size_t scale) {
    const test::Picture dot{1, {std::string(1, '\1')}};
    std::string frame = test::GifFrame(dot);
    frame.replace(5, 4, "\xff\xff\xff\xff");  // the frame's width and height
    std::string gif = test::GifFile(std::string(frame));
    gif.replace(6, 4, "\xff\xff\xff\xff");  // the screen's
    return MailAbout("a", std::vector(scale * 100, FilePart("a.gif", gif, "image/gif")));
}

// Bitmaps that claim 30,000 by 30,000 pixels and end after their header.
std::string CutGiantBmps(size_t scale) {
    const std::string bmp = test::BmpFile({.width = 30'000, .height = 30'000}, std::string(64, '\x7f'));
    return MailAbout("a", std::vector(scale * 100, FilePart("a.bmp", bmp, "image/bmp")));
}

// Targets: under 2 seconds and 256 MB, which the first two undercut with 32 MB; twice the size, twice the time.
void MeasureHostile(benchmark::State& state, const Gateway& gateway, std::string (*make)(size_t scale)) {
    const test::MemoryStream stream(make(state.range()));
    test::ResetResidentPeak();
    const double before = test::ResidentMegabytes();
    for (auto _ : state) gateway.Classify(state, stream);
    state.counters["added_MB"] = test::PeakResidentMegabytes() - before;
}

void Hostile(benchmark::State& state, std::string (*make)(size_t scale)) {
    MeasureHostile(state, GatewayWith<Gateway::Rules::None>(), make);
}

void HostileImages(benchmark::State& state, std::string (*make)(size_t scale)) {
    MeasureHostile(state, GatewayWith<Gateway::Rules::Images>(), make);
}

#define HOSTILE_WITH(measure, make) \
    BENCHMARK_CAPTURE(measure, make, make)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)
#define HOSTILE(make) HOSTILE_WITH(Hostile, make)
HOSTILE(Attachment100MB);
HOSTILE(Text100MB);
HOSTILE(Line50MB);
HOSTILE(DeepLine50MB);
HOSTILE(DeepText50MB);
HOSTILE(DeepDashLines10MB);
HOSTILE(DeepPlainLines10MB);
HOSTILE(DeepDashLinesEndingParts10MB);
HOSTILE(DeepBlankDashLines8MB);
HOSTILE(DeepTinyParts8MB);
HOSTILE(TinyParts8MB);
HOSTILE(Text8MB);
HOSTILE(Header10MB);
HOSTILE(Nested10000);
HOSTILE(Links100000);
HOSTILE(Parts100000);
HOSTILE(Zips100000);
HOSTILE(Entries65000);
HOSTILE(ZipBomb);
HOSTILE(WeighedZips1000);
HOSTILE(RecordsBehindMessages);
HOSTILE(ZipExtraFieldsWeighed);
HOSTILE(OrdinaryAsExtraFieldsWeighed);
HOSTILE(ZipExtraFieldsListed);
HOSTILE(OrdinaryAsExtraFieldsListed);
HOSTILE(ZipEntriesSharingAStream);
HOSTILE(OrdinaryAsEntriesSharingAStream);
HOSTILE(ZipNamesSharingAHash);
HOSTILE(OrdinaryAsNamesSharingAHash);
HOSTILE(ZipShorterDirectories);
HOSTILE(OrdinaryAsShorterDirectories);
HOSTILE(ZipDirectoriesReadPastTheirEnd);
HOSTILE(OrdinaryAsDirectoriesReadPastTheirEnd);
HOSTILE(ZipDirectoriesOverARefusedHeader);
HOSTILE(OrdinaryAsDirectoriesOverARefusedHeader);
HOSTILE(UnderWeighingBound1000);
HOSTILE(UnderEntryWeighingBound1000);
HOSTILE(OneDirectoryAsUnderEntryWeighingBound1000);
HOSTILE(UnderExtraFieldBound1000);
HOSTILE(ProgramBehindMessages);
HOSTILE(DeepMessages5100);
HOSTILE(FlatAsDeepMessages5100);
HOSTILE(PartsAsDeepMessages5100);
HOSTILE(LineInside5100Levels);
HOSTILE(TextInside51Messages10MB);
HOSTILE(OverlappingLocalHeaders1000);
HOSTILE(OrdinaryAsOverlappingLocalHeaders1000);
HOSTILE(ZipMiscountingEndRecords1000);
HOSTILE(OrdinaryAsMiscountingEndRecords1000);
HOSTILE(ZipOfMiscountingZips);
HOSTILE(OrdinaryAsZipOfMiscountingZips);
HOSTILE(ZipLongNamesStoredTwice);
HOSTILE(OrdinaryAsLongNamesStoredTwice);
HOSTILE(ZipEmptyRecords16MB);
HOSTILE(OrdinaryAsEmptyRecords16MB);
HOSTILE(ZipEmptyFiles29MB);
HOSTILE(OrdinaryAsEmptyFiles29MB);
HOSTILE(ZipBehindAZip);
HOSTILE(OrdinaryAsZipBehindAZip);
HOSTILE(ZipDamagedBzip2Blocks);
HOSTILE(OrdinaryAsDamagedBzip2Blocks);
HOSTILE(ZipEntriesTakingTurns);
HOSTILE(OrdinaryAsEntriesTakingTurns);
HOSTILE(EntriesTakingTurnsInFileOrder);
HOSTILE(ZipFoldersTakingTurns5);
HOSTILE(ZipFoldersTakingTurns8);
HOSTILE(ZipFoldersTakingTurns64);
HOSTILE(ZipFoldersTakingTurns1000);
HOSTILE(OrdinaryAsFoldersTakingTurns);
HOSTILE(ZipOfFoldersInFileOrder);
HOSTILE(ZipShuffledDirectory);
HOSTILE(OrdinaryAsShuffledDirectory);
HOSTILE(ZipRandomOrderDirectory);
HOSTILE(ZipRandomOrderPrograms);
HOSTILE(ZipProgramsInFileOrder);

#define HOSTILE_IMAGES(make) HOSTILE_WITH(HostileImages, make)
HOSTILE_IMAGES(PngBomb);
HOSTILE_IMAGES(EmptyGiantGifs);
HOSTILE_IMAGES(CutGiantBmps);

}  // namespace

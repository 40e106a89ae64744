#include <ctime>

#include "bench/support/corpus.hpp"
#include "bench/support/ratio.hpp"
#include "bench/support/sample_rules.hpp"
#include "bench/support/yardstick.hpp"
#include "kwb/base/format.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/path.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "rules/compound/compile_local_rules.hpp"
#include "rules/compound/compound_rule_instance.hpp"
#include "rules/eval/eval_rule_instance.hpp"
#include "rules/eval/eval_rule_set.hpp"
#include "rules/fixed/fix_rule_instance.hpp"
#include "rules/meta/meta_rule_compiler.hpp"
#include "rules/scanner/data_file.hpp"
#include "rules/scanner/instance.hpp"
#include "rules/store/record_text.hpp"
#include "standins/center/scanner_tables.hpp"

// The matchers alone, over every byte of each raw message and with no scan limit.
namespace {

using namespace VORNSDK;
namespace ragel = VORNSDK::rules::ragel;

constexpr size_t kChunkSize = 4096;

std::shared_ptr<ragel::InstanceSettings> MakeScanner() {
    ragel::RuleHeaders headers = {.ruleDataId = "1", .scanMode = "2", .maxScan = "-1"};
    for (int n = 0; n < 1000; ++n) headers.ruleActions += (n ? ",S" : "S") + std::to_string(n) + "\\,1\\,0\\,0\\,1";
    const kwb::CFileRemover file(kwb::MakeUniqueTempName({.directory = kwb::GetTempPathString(), .prefix = "bench"}));
    ragel::WriteRuleDataFile(file.Path(), headers, standin::BuildScannerTables(bench::PickLiterals(1000)).Encode());
    return ragel::LoadInstanceFile(file.Path());
}

std::shared_ptr<CEvalRuleInstanceSettings> MakeExpressions() {
    auto set = std::make_shared<CEvalRuleInstanceSettings>(std::make_shared<CFreemailDomains>(), "");
    RuleReport report;
    for (const std::string& line : bench::ExpressionLines()) set->LV(RuleLine(line), report);
    return set;
}

struct RuleSets {
    RuleSets() {
        for (const std::string& record : bench::FixedRecords()) fixed->ParseRule(record);
        fixed->CompileOwnText();
        for (const std::string& record : bench::CompoundRecords()) compound->ParseRule(record);
        for (const RuleRecord& rule : scanner->Rules()) engine->AddBasicRule(rule);
        for (const RuleRecord& rule : fixed->Rules()) engine->AddBasicRule(rule);
        RuleReport report;
        CompileLocalRules({{1, compound}}, *engine, report);
    }

    std::shared_ptr<ragel::InstanceSettings> scanner = MakeScanner();
    std::shared_ptr<CFixRuleInstanceSettings> fixed = std::make_shared<CFixRuleInstanceSettings>(0);
    std::shared_ptr<CEvalRuleInstanceSettings> expressions = MakeExpressions();
    std::shared_ptr<CCompoundRuleInstanceSettings> compound = std::make_shared<CCompoundRuleInstanceSettings>();
    std::shared_ptr<CSecondEngine> engine = std::make_shared<CSecondEngine>();
};

void ScanThousandLiterals(const RuleSets& sets, CSecondEngineInstance& hits, std::string_view message) {
    ragel::Instance instance(sets.scanner, hits);
    for (size_t at = 0; at < message.size(); at += kChunkSize) instance.Scan(message.substr(at, kChunkSize));
}

void SearchFiveThousandStrings(const RuleSets& sets, CSecondEngineInstance& hits, std::string_view message) {
    CFixRuleInstance instance(sets.fixed, hits);
    for (size_t at = 0; at < message.size(); at += kChunkSize) instance.Feed(message.substr(at, kChunkSize));
    instance.Finish();
}

void MatchHundredExpressions(const RuleSets& sets, CSecondEngineInstance& hits, std::string_view message) {
    CEvalRuleInstance instance(sets.expressions, hits);
    for (size_t at = 0; at < message.size(); at += kChunkSize) instance.Execute(message.substr(at, kChunkSize));
}

void RunTwoHundredCompoundRules(const RuleSets& sets, CSecondEngineInstance& hits, std::string_view) {
    CCompoundRuleInstance(sets.compound, hits).Run();
}

void Matchers(benchmark::State& state, decltype(ScanThousandLiterals)* match) {
    static const RuleSets sets;
    for (auto _ : state) {
        for (const std::string& message : bench::Corpus()) {
            CSecondEngineInstance hits(sets.engine);
            match(sets, hits, message);
            benchmark::DoNotOptimize(hits.ScoreTotal());
        }
    }
    bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}

BENCHMARK_CAPTURE(Matchers, Scanner, ScanThousandLiterals);
BENCHMARK_CAPTURE(Matchers, FixedStrings, SearchFiveThousandStrings);
BENCHMARK_CAPTURE(Matchers, Expressions, MatchHundredExpressions);
BENCHMARK_CAPTURE(Matchers, Compound, RunTwoHundredCompoundRules);

// 8,000 compound rules of the Center, each naming the next: "(C1 && F0)", "(C2 && F0)", ... "(F0)", run for one message
// as stored and in the other order, where each names one that has already been decided. "x_other_order" is what the
// first costs as a multiple of the second, and should stay below 2.
std::shared_ptr<CCompoundRuleInstanceSettings> MakeCompoundChain(int rules, bool namesLater) {
    auto set = std::make_shared<CCompoundRuleInstanceSettings>();
    for (int i = 0; i < rules; ++i) {
        const int n = namesLater ? i : rules - 1 - i;
        const std::string expression = n + 1 < rules ? kwb::FormatString("(C%d && F0)", n + 1) : "(F0)";
        set->ParseRule(expression + kwb::FormatString(",C%d,4,0,0,1", n));
    }
    return set;
}

double TicksToRun(const std::shared_ptr<CCompoundRuleInstanceSettings>& set) {
    const auto engine = std::make_shared<CSecondEngine>();
    engine->AddBasicRule({{.name = "F0"}, 1, 0, true, false});
    RuleReport report;
    CompileLocalRules({{1, set}}, *engine, report);
    CSecondEngineInstance hits(engine);
    hits.AddMatch("F0", {.score = true, .localScore = false});
    const std::clock_t start = std::clock();
    CCompoundRuleInstance(set, hits).Run();
    return static_cast<double>(std::clock() - start);
}

void CompoundChain(benchmark::State& state) {
    constexpr int kRules = 8'000;
    const auto namesLater = MakeCompoundChain(kRules, true);
    const auto namesEarlier = MakeCompoundChain(kRules, false);
    bench::ReportRatio(
        state, "x_other_order", [&] { return TicksToRun(namesLater); }, [&] { return TicksToRun(namesEarlier); });
}
BENCHMARK(CompoundChain)->Iterations(5)->Unit(benchmark::kMillisecond);

// A chain of 4,000 meta rules, each the sum of the one before it and X, and as many rules above that name its top,
// decided in turn from the bottom up, as one message does. A sum gives 0 or 1 once it is decided, so every open rule
// above it that took its number is computed again: "commands_run" is what the message runs.
void MetaSumChain(benchmark::State& state) {
    constexpr int kRules = 4'000;
    const auto name = [](char prefix, int i) { return prefix + std::to_string(i); };
    const auto engine = std::make_shared<CSecondEngine>();
    engine->AddBasicRule({{.name = "X"}, 0, 0, true, false});
    secondengine::MissingNames missing;
    const auto addMeta = [&](const std::string& rule, const std::string& expression) {
        if (!engine->AddMetaRule({{.name = rule}, 0, 0, true, false}, expression, missing))
            state.SkipWithError("a meta rule did not compile");
    };
    addMeta(name('M', 0), "(X)");
    for (int i = 1; i < kRules; ++i) addMeta(name('M', i), "(" + name('M', i - 1) + " + X)");
    for (int i = 0; i < kRules; ++i) addMeta(name('T', i), "(" + name('M', kRules - 1) + " && X)");
    double commands = 0;
    for (auto _ : state) {
        CSecondEngineInstance hits(engine);
        hits.AddMatch("X", {.score = true, .localScore = true});
        for (int i = 0; i < kRules; ++i) {
            hits.EvaluateRule(name('T', i));
            hits.EvaluateRule(name('M', i));
        }
        commands = static_cast<double>(hits.MetaCommandsRun());
    }
    state.counters["commands_run"] = commands;
}
BENCHMARK(MetaSumChain)->Iterations(1)->Unit(benchmark::kMillisecond);

// 16,000 records of a data file, each line ending in ';' so that every record runs on into all that follow, beside the
// same records without it. "x_plain" is what the first costs as a multiple of the second, and should stay below 2.
using RecordMaker = std::string (*)(int n);

std::string RecordsText(RecordMaker record, int count, const char* lineEnd) {
    std::string text;
    for (int n = 0; n < count; ++n) text += "x-prf-class: " + record(n) + lineEnd;
    return text;
}

// Loads the records as the store does, budget included.
template <class Set>
double TicksToLoad(const std::string& text) {
    Set set;
    const std::clock_t start = std::clock();
    RecordText(text).ForEachRecordWithin(&Set::FieldBytes, [&](const RecordFields& record) { set.ParseRule(record); });
    return static_cast<double>(std::clock() - start);
}

template <class Set>
double TicksToLoadRecords(RecordMaker record, bool runOn) {
    return TicksToLoad<Set>(RecordsText(record, 16'000, runOn ? ";\r\n" : "\r\n"));
}

template <class Set>
void LoadRunOnRecords(benchmark::State& state, RecordMaker record) {
    bench::ReportRatio(
        state, "x_plain", [&] { return TicksToLoadRecords<Set>(record, true); },
        [&] { return TicksToLoadRecords<Set>(record, false); });
}

struct FixedSet : CFixRuleInstanceSettings {
    FixedSet() : CFixRuleInstanceSettings(0) {}
};
struct EvalSet : CEvalRuleInstanceSettings {
    EvalSet() : CEvalRuleInstanceSettings(std::make_shared<CFreemailDomains>(), "") {}
};

void RunOnFixedRecords(benchmark::State& state) {
    LoadRunOnRecords<FixedSet>(state, [](int n) { return kwb::FormatString("word%d,F%d,4,0,0,1", n, n); });
}
void RunOnCompoundRecords(benchmark::State& state) {
    LoadRunOnRecords<CCompoundRuleInstanceSettings>(state,
                                                    [](int n) { return kwb::FormatString("(F%d),C%d,4,0,0,1", n, n); });
}
void RunOnEvalRecords(benchmark::State& state) {
    LoadRunOnRecords<EvalSet>(state,
                              [](int n) { return kwb::FormatString("HEADER_EXISTS_HANDLER,To,E%d,4,0,0,1,z", n); });
}
// The worst shape: records without a comma, each one field of all the words after it.
void RunOnBareWords(benchmark::State& state) {
    LoadRunOnRecords<EvalSet>(state, [](int n) { return kwb::FormatString("word%d", n); });
}

// Records of one word each, closed by one record with all the commas, so that each reads on to the end of the run,
// beside as many records with fields of their own. The set that they make is refused by its budget; "x_plain" is what
// finding that costs as a multiple of loading the plain records, and should stay below 2.
template <class Set>
void LoadRunClosedByOne(benchmark::State& state, RecordMaker word, const char* close, RecordMaker plain) {
    const int count = static_cast<int>(state.range(0));
    const std::string run = RecordsText(word, count, ";\r\n") + "x-prf-class: " + close + "\r\n";
    const std::string plainText = RecordsText(plain, count, "\r\n");
    bench::ReportRatio(
        state, "x_plain", [&] { return TicksToLoad<Set>(run); }, [&] { return TicksToLoad<Set>(plainText); });
}
void WordsClosedByOneFixed(benchmark::State& state) {
    LoadRunClosedByOne<FixedSet>(
        state, [](int n) { return kwb::FormatString("word%d", n); }, "word,F,4,0,0,1",
        [](int n) { return kwb::FormatString("word%d,F%d,4,0,0,1", n, n); });
}
void WordsClosedByOneCompound(benchmark::State& state) {
    LoadRunClosedByOne<CCompoundRuleInstanceSettings>(
        state, [](int n) { return kwb::FormatString("F%d", n); }, "F,C,4,0,0,1",
        [](int n) { return kwb::FormatString("(F%d),C%d,4,0,0,1", n, n); });
}
void HeaderPatternsClosedByOne(benchmark::State& state) {
    LoadRunClosedByOne<EvalSet>(
        state, [](int n) { return kwb::FormatString("REGEX_HEADER_HANDLER,w%d", n); },
        "REGEX_HEADER_HANDLER,w,Subject,E,4,0,0,1,z",
        [](int n) { return kwb::FormatString("REGEX_HEADER_HANDLER,w%d,Subject,E%d,4,0,0,1,z", n, n); });
}
BENCHMARK(WordsClosedByOneFixed)->Arg(8'000)->Arg(16'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(WordsClosedByOneCompound)->Arg(8'000)->Arg(16'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderPatternsClosedByOne)->Arg(4'000)->Arg(8'000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(RunOnFixedRecords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RunOnCompoundRecords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RunOnEvalRecords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RunOnBareWords)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Loads the input's lines into a set of fixed rules and a set of compound ones, then matches the
 * whole input against them. The fixed rules must give the same keys in the same order for one
 * chunk as for small ones. The compound rules run last, on the hits object that both matching runs
 * were given.
 */
#include <algorithm>
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "rules/compound/compile_local_rules.hpp"
#include "rules/compound/compound_rule_instance.hpp"
#include "rules/fixed/fix_rule_instance.hpp"

namespace {

using namespace VORNSDK;

std::vector<std::string> MatchKeys(const std::shared_ptr<const CFixRuleInstanceSettings>& set,
                                   CSecondEngineInstance& hits, std::string_view text, size_t chunkSize) {
    CFixRuleInstance instance(set, hits);
    for (size_t at = 0; at < text.size(); at += chunkSize) instance.Feed(text.substr(at, chunkSize));
    instance.Finish();
    std::vector<std::string> keys;
    for (const auto& [key, match] : instance.Matches()) keys.push_back(key);
    return keys;
}

}  // namespace

// Each line is offered as a record of the Center and as a local line; the whole input is then the message.
void Fuzz(std::string_view input) {
    const auto fixed = std::make_shared<CFixRuleInstanceSettings>(CFixRuleInstanceSettings::kNoScanLimit);
    const auto compound = std::make_shared<CCompoundRuleInstanceSettings>();
    RuleReport report;
    for (std::string_view rest = input; !rest.empty();) {
        const RuleLine line(rest.substr(0, rest.find('\n')));
        // The 1 is for the line break, so even an empty line moves the loop on. The last line may
        // have none: "ab" would ask for 3 of 2 characters, hence the minimum.
        rest.remove_prefix(std::min(rest.size(), line.text.size() + 1));
        // Each reading is tried only when the one before it returned false; a fetch rule is the
        // last resort.
        if (!fixed->LV(line, report) && !fixed->ParseRule(line.text)) fixed->AddFetchRule(line.text);
        if (!compound->LV(line, report)) compound->ParseRule(line.text);
    }
    fixed->CompileOwnText();

    const auto engine = std::make_shared<CSecondEngine>();
    // The engine gets the basic rules before the compound ones are compiled against it.
    for (const CRuleInfo& rule : fixed->Rules()) engine->AddBasicRule(rule);
    CompileLocalRules({{1, compound}}, *engine, report);

    CSecondEngineInstance hits(engine);
    // Small chunks have 1 to 13 bytes. An empty input gives a chunk size of 0, but then the
    // feeding loop never starts.
    if (MatchKeys(fixed, hits, input, input.size()) != MatchKeys(fixed, hits, input, 1 + input.size() % 13))
        std::abort();
    CCompoundRuleInstance(compound, hits).Run();
}

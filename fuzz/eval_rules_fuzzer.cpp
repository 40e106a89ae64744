#include <sstream>

#include "fuzz/fuzz_target.hpp"
#include "rules/eval/eval_rule_instance.hpp"
#include "rules/eval/eval_rule_set.hpp"

using namespace VORNSDK;

// Each line is offered as a record of the Center and as a local line. The whole input is also the free-mail
// configuration and the message.
void Fuzz(std::string_view input) {
    const auto freemail = std::make_shared<CFreemailDomains>();
    freemail->Parse(input);
    const auto set = std::make_shared<CEvalRuleInstanceSettings>(freemail, "");
    RuleReport report;
    std::istringstream lines{std::string(input)};
    for (std::string line; std::getline(lines, line);) {
        if (!set->LV(RuleLine(line), report)) set->ParseRule(line);
    }
    set->CompileLists();

    CSecondEngineInstance hits(std::make_shared<CSecondEngine>());
    CEvalRuleInstance instance(set, hits);
    const kwb::CHeaderBlock headers(input);
    instance.ExecuteFromLists(headers);
    instance.ExecuteFreemailDiffHeaderBody(headers);
    instance.ExecuteFreemailDomainBody("free.example");
    instance.Execute(input);
    instance.ExecuteContentType(true, "text", "html");
    instance.ExecuteMsgSizeRules({.message = static_cast<uint32_t>(input.size())});
}

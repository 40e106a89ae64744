/*
 * Compiles the compound rules of all sets into the engine so that the compound rules a rule names
 * are tried before it is given up. CompileLocalRules first adds every rule, in order of scan mode,
 * and then runs the work list, which tries a rule at most twice: once in its turn, and once more
 * after the rules it was missing. The entries point to rules and names inside the sets, which must
 * not change meanwhile.
 */
#include "rules/compound/compile_local_rules.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

// Compiles depth first, with a work list in the place of recursion because rule data decides the depth.
class CompoundCompiler {
public:
    CompoundCompiler(CSecondEngine& engine, RuleReport& report) : engine_(engine), report_(report) {}

    void Add(const CompoundRule& rule) {
        positions_.emplace(rule.name, entries_.size());
        entries_.push_back({&rule});
    }

    void CompileAll() {
        // Pushed in reverse because the list is taken from the back, so the first rule added is
        // compiled first.
        for (size_t position = entries_.size(); position-- > 0;) work_.push_back({position});
        while (!work_.empty()) {
            kwb::CancellationPoint();
            const Task task = work_.back();
            work_.pop_back();
            Run(task);
        }
    }

private:
    struct Entry {
        const CompoundRule* rule;
        bool attempted = false;
    };
    struct Task {
        size_t position;
        bool isRetry = false;
    };

    void Run(Task task) {
        Entry& entry = entries_[task.position];
        if (entry.attempted && !task.isRetry) return;
        entry.attempted = true;

        secondengine::MissingNames missing;
        if (engine_.AddMetaRule(*entry.rule, entry.rule->expression, missing)) return;
        // On a retry the missing rules have had their turn. With A needing B and B needing A, B's
        // retry fails first, then A's, and both are reported.
        if (task.isRetry || missing.empty()) {
            ReportFailure(*entry.rule);
            return;
        }
        // Pushed before the missing rules, so that it comes off the list after them.
        work_.push_back({.position = task.position, .isRetry = true});
        ScheduleFirst(missing);
    }

    void ScheduleFirst(const secondengine::MissingNames& names) {
        std::vector<size_t> wanted;
        for (const std::string& name : names) {
            // Rules of different sets may share a name, and all of them are scheduled.
            for (auto [at, end] = positions_.equal_range(name); at != end; ++at) wanted.push_back(at->second);
        }
        std::ranges::sort(wanted, std::greater{});
        for (const size_t position : wanted) work_.push_back({position});
    }

    void ReportFailure(const CompoundRule& rule) {
        const std::string message = "Failed to compile " + rule.name;
        // The name comes from rule data, so the message is passed as an argument and not as the
        // format.
        kwb::KwbTrace("%s", message.c_str());
        report_.AddLine(message);
    }

    CSecondEngine& engine_;
    RuleReport& report_;
    std::vector<Entry> entries_;
    std::multimap<std::string_view, size_t> positions_;
    std::vector<Task> work_;  // taken from the back
};

}  // namespace

void CompileLocalRules(const SetsByScanMode<CCompoundRuleInstanceSettings>& sets, CSecondEngine& engine,
                       RuleReport& report) {
    CompoundCompiler compiler(engine, report);
    for (const auto& [scanMode, set] : sets) {
        for (const CompoundRule& rule : set->Rules()) compiler.Add(rule);
    }
    compiler.CompileAll();
}

}  // namespace VORNSDK

/*
 * Fills the four rule engines' sets from their data files and prepares the fixed and eval sets for
 * matching. The scanner keeps one instance per name, while the other three create a set per scan
 * mode in their constructors and merge instances into it. Compile then builds what matching needs
 * from the merged sets. DescribeOwnInputs puts into a string what an engine depends on besides its
 * rule files, so that a change there shows.
 */
#include "rules/store/families.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "kwb/base/trace.hpp"
#include "kwb/io/file.hpp"
#include "kwb/text/fgrep_automaton.hpp"
#include "rules/common/scan_modes.hpp"
#include "rules/store/local_folder.hpp"

namespace VORNSDK {
namespace {

// Pairs each fixed scan mode with the setting that limits it. The constructor and
// DescribeOwnInputs both walk this table, so a mode added here gets its set and has its limit
// described too.
constexpr std::pair<int32_t, uint32_t RulesExSettings::*> kFixedScanLimits[] = {
    {scan_mode::kDecodedText, &RulesExSettings::maxScanFixRule0},
    {scan_mode::kRawMessage, &RulesExSettings::maxScanFixRule2},
    {scan_mode::kReserved, &RulesExSettings::maxScanFixRule3},
    {scan_mode::kLowerCaseText, &RulesExSettings::maxScanFixRule4},
};
constexpr int32_t kEvalScanModes[] = {scan_mode::kEvalHeader, scan_mode::kEvalText, scan_mode::kEvalHeaderAndText,
                                      scan_mode::kEvalRaw, scan_mode::kEvalUrl};
constexpr int32_t kCompoundScanModes[] = {scan_mode::kCompoundBefore, scan_mode::kCompoundAfter};

}  // namespace

bool rules::ragel::Instances::LoadInstance(const IndexLine& line) {
    // A name that is loaded again replaces the earlier instance.
    instances_.insert_or_assign(line.name, LoadInstanceFile(Files().DataPath(line.name)));
    return true;
}

void rules::ragel::Instances::LoadLocalViewRules(const std::string& path, RuleReport& report) {
    LoadCustomLocalViewRules(path, instances_, report);
}

CFixRuleInstances::CFixRuleInstances(const CPtr<CSettings>& settings) : MergedRuleInstances(kTraits, settings) {
    // The keys made here are the scan modes that the engine accepts: LoadInstance returns false
    // for an index line with any other mode.
    for (const auto& [scanMode, limit] : kFixedScanLimits)
        sets_[scanMode] = std::make_shared<CFixRuleInstanceSettings>(settings->Ext().rules.*limit);
}

// The patterns of all sets of a scan mode make one automaton, so the host hears of a scan mode refused.
void CFixRuleInstances::Compile() {
    for (const auto& [scanMode, set] : sets_) {
        set->CompileOwnText();
        const auto& refused = set->Patterns().Refused();
        if (!refused) continue;
        TellHost("scan mode " + std::to_string(scanMode),
                 kwb::FormatString("%s::Compile() - The %zu fixed strings of scan mode %d need %zu states, more than "
                                   "%zu: none of them hits",
                                   kTraits.logClass, refused->patterns, scanMode, refused->states,
                                   kwb::FgrepAutomaton::kMaxStates));
    }
}

// The Center's limits are not known yet when an engine starts.
std::string CFixRuleInstances::DescribeOwnInputs(const CSettings& settings) const {
    std::string limits;
    // The comma keeps neighbouring limits apart: without it, 1 and 23 would read the same as 12
    // and 3.
    for (const auto& [scanMode, limit] : kFixedScanLimits) limits += std::to_string(settings.Ext().rules.*limit) + ',';
    return limits;
}

CEvalRuleInstances::CEvalRuleInstances(const CPtr<CSettings>& settings) : MergedRuleInstances(kTraits, settings) {
    // The sets are handed the same `freemail_` object, which is still unloaded here. Compile fills
    // it later, once for all of them.
    for (const int32_t scanMode : kEvalScanModes)
        sets_[scanMode] = std::make_shared<CEvalRuleInstanceSettings>(freemail_, settings->GetSenderHeaders());
}

bool CEvalRuleInstances::NeedsFreemail() const {
    return std::ranges::any_of(sets_, [](const auto& entry) { return entry.second->NeedsFreemail(); });
}

void CEvalRuleInstances::Compile() {
    // This comes before the early return, because the lists are compiled whether or not a rule
    // needs the free-mail domains.
    for (const auto& [scanMode, set] : sets_) set->CompileLists();
    if (!NeedsFreemail()) return;
    try {
        freemail_->LoadFromFile(FreemailPath(Settings()), Settings().Config().secrets.staticContentKey);
    } catch (const kwb::CFile::CException& error) {
        // A file that cannot be read is only traced, so the engine still comes up with its other
        // rules. Exceptions of other types pass through to the caller.
        kwb::KwbTrace("LoadFreemailConfig()- %s", error.what());
    }
}

std::string CEvalRuleInstances::DescribeOwnInputs(const CSettings& settings) const {
    // A missing file has a digest as well, so its first arrival changes the description just as a
    // later edit does.
    return DigestOfFiles({FreemailPath(settings)});
}

CCompoundRuleInstances::CCompoundRuleInstances(const CPtr<CSettings>& settings)
    : MergedRuleInstances(kTraits, settings) {
    for (const int32_t scanMode : kCompoundScanModes)
        sets_[scanMode] = std::make_shared<CCompoundRuleInstanceSettings>();
}

// The name is appended as it is, so the folder has to end with a separator. The free-mail
// downloader is given this same path, which ties what it keeps to what Compile loads.
std::string FreemailPath(const CSettings& settings) { return settings.Config().folders.temp + "drav_frmc1.dat"; }

}  // namespace VORNSDK

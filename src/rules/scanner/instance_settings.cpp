/*
 * Builds the settings of a scanner instance from its data file and applies local scores to its
 * rules. Parsing checks the header block, then the tables, and then takes the rules from
 * RuleActions, where a record's place decides which action fires it. The tables point into the
 * file's bytes, so the settings share ownership of them. Local scores change the rules in place
 * and therefore have to be applied before other threads use the settings.
 */
#include "rules/scanner/instance_settings.hpp"

#include <stdexcept>
#include <utility>

#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/shared_file.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_block.hpp"
#include "rules/common/local_file.hpp"
#include "rules/common/local_line.hpp"
#include "rules/scanner/data_file.hpp"

namespace VORNSDK::rules::ragel {
namespace {

constexpr char kLoadInstance[] = "rules::ragel::InstanceSettings::LoadInstance()";
constexpr char kLoadLocalRules[] = "rules::ragel::Instances::LoadCustomLocalViewRules";
constexpr size_t kSkippedRecord = SIZE_MAX;

bool HasRequiredHeaders(const kwb::CHeaderBlock& headers) {
    for (const char* name : {"RuleDataID", "ScanMode", "RuleActions"}) {
        if (headers.Has(name)) continue;
        kwb::KwbTrace("%s - Could not find %s\n", kLoadInstance, name);
        return false;
    }
    return true;
}

// The header block of a data file that has all the required headers.
std::optional<kwb::CHeaderBlock> ReadHeaders(std::string_view file) {
    // The block ends at the first blank line; the binary tables behind it must not reach the
    // header parser.
    const auto headerSize = kwb::FindBlankLine(file);
    if (!headerSize) {
        kwb::KwbTrace("%s - Read Headers failed\n", kLoadInstance);
        return std::nullopt;
    }
    kwb::CHeaderBlock headers(file.substr(0, *headerSize));
    if (!HasRequiredHeaders(headers)) return std::nullopt;
    return headers;
}

// Hands the file's content to `load`, which tells whether it loaded, and traces as loading does. The content is read
// into memory rather than mapped: backups, restores and operators write files in place, and a mapped file cut short
// would kill the host when a scan touched it. Instances of the same file share one copy.
template <class Load>
bool LoadFileContent(const std::string& path, Load load) {
    // Stays false when the callback is never reached or does not finish, so a file that could not
    // be read counts as not loaded.
    bool loaded = false;
    LoadRuleFile(path, {kLoadInstance}, [&] { loaded = load(kwb::ReadSharedFile(path, kMaxDataFileSize)); });
    if (loaded) kwb::KwbTrace("%s - Loading %s succeeded... \n", kLoadInstance, path.c_str());
    return loaded;
}

}  // namespace

InstanceSettings::InstanceSettings(Tables tables) : machine_(std::move(tables)) {}

std::shared_ptr<InstanceSettings> InstanceSettings::Parse(std::string_view file) {
    // The copy lives on the heap behind a shared pointer, so the views into it hold while the
    // pointer is handed on. It serves both as the bytes and as their owner.
    auto copy = std::make_shared<const std::string>(file);
    return Parse(*copy, copy);
}

std::shared_ptr<InstanceSettings> InstanceSettings::Parse(std::string_view file, std::shared_ptr<const void> owner) {
    const std::optional<kwb::CHeaderBlock> headers = ReadHeaders(file);
    if (!headers) return nullptr;
    std::optional<Tables> tables = ReadTables(file, std::move(owner));
    if (!tables) return nullptr;

    // std::make_shared cannot reach the private constructor, hence the plain `new`.
    std::shared_ptr<InstanceSettings> settings(new InstanceSettings(std::move(*tables)));
    // ReadHeaders has already refused a block without the three required fields, so their values
    // are taken without a test. MaxScan is optional and tested below.
    settings->ruleDataId_ = *headers->GetValue("RuleDataID");
    settings->scanMode_ = kwb::ParseInt32(*headers->GetValue("ScanMode"));
    if (const auto maxScan = headers->GetValue("MaxScan")) settings->maxScan_ = kwb::ParseInt32(*maxScan);
    settings->LoadActions(*headers->GetValue("RuleActions"));
    return settings;
}

void InstanceSettings::LoadActions(std::string_view ruleActions) {
    for (const std::string& record : kwb::SplitEscapedList(ruleActions)) {
        // A record is itself an escaped list, so it is split a second time into its fields.
        const std::vector<std::string> fields = kwb::SplitEscapedList(record);
        const bool complete = fields.size() >= kRuleFieldCount;
        // Every record uses up an action number, even one with too few fields. With a short record
        // between two complete ones the positions are 0, skipped, 1, so action 2 fires the second
        // rule. Records past kMaxActions get no number, though complete ones still join the list.
        if (positionOfAction_.size() < kMaxActions)
            positionOfAction_.push_back(complete ? rules_.size() : kSkippedRecord);
        // Must follow the lines above, which take the list's size before the addition as the new
        // rule's position.
        if (complete) rules_.Add(MakeDownloadedRule(fields));
    }
}

const RuleRecord* InstanceSettings::RuleOfAction(int32_t action) const {
    if (action < 0 || action >= std::ssize(positionOfAction_)) return nullptr;
    const size_t position = positionOfAction_[action];
    return position == kSkippedRecord ? nullptr : &rules_[position];
}

bool InstanceSettings::LV(const RuleLine& line, RuleReport& report) {
    const LocalLine local("rules::ragel::InstanceSettings", line, report);
    // Each test guards the next: the rule is looked up only for a complete line of type Score.
    return local.CheckComplete() && line.type == LineType::Score && local.ApplyScore(rules_.Find(local.Name()));
}

// These are the two checks on which Parse returns null, done with views alone, so no owner is
// needed.
bool InstanceSettings::CanParse(std::string_view file) { return ReadHeaders(file) && ViewTables(file); }

std::shared_ptr<InstanceSettings> LoadInstanceFile(const std::string& path) {
    std::shared_ptr<InstanceSettings> settings;
    const bool loaded = LoadFileContent(path, [&](std::shared_ptr<const std::string> file) {
        // Taken before `file` is moved from. Within one call, the move could come before the
        // dereference, as the order of arguments is not fixed. The string itself stays where it
        // is.
        const std::string_view bytes = *file;
        settings = InstanceSettings::Parse(bytes, std::move(file));
        return settings != nullptr;
    });
    if (!loaded) throw std::runtime_error(kLoadingFailed + path);
    return settings;
}

bool CanLoadInstanceFile(const std::string& path) {
    return LoadFileContent(
        path, [](const std::shared_ptr<const std::string>& file) { return InstanceSettings::CanParse(*file); });
}

bool LoadCustomLocalViewRules(const std::string& path, const InstancesByName& instances, RuleReport& report) {
    const auto apply = [&](const RuleLine& line) {
        // LV looks at the type only after its check for completeness, so other lines are dropped
        // here, before any instance sees them.
        if (line.type != LineType::Score) return;
        // One line may change several instances, since each looks up the rule in its own list.
        for (const auto& [name, instance] : instances) instance->LV(line, report);
    };
    // Every result other than Failed counts as success.
    return ReadLocalRuleFile(path, {kLoadLocalRules}, apply) != LocalFileResult::Failed;
}

}  // namespace VORNSDK::rules::ragel

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/rule_line.hpp"
#include "rules/common/rule_list.hpp"
#include "rules/common/rule_record.hpp"
#include "rules/common/rule_report.hpp"
#include "rules/scanner/machine.hpp"

namespace VORNSDK::rules::ragel {

// One loaded scanner instance. Local scores are applied on one thread; then it is shared read-only.
class InstanceSettings {
public:
    static constexpr int32_t kNoScanLimit = -1;
    // Action numbers from here on fire nothing.
    static constexpr int32_t kMaxActions = 500;

    // Null when `file`, the content of a data file, is damaged. The settings keep a copy of it.
    static std::shared_ptr<InstanceSettings> Parse(std::string_view file);
    // The same, with settings that read `file` where it lies and keep `owner`, which holds it.
    static std::shared_ptr<InstanceSettings> Parse(std::string_view file, std::shared_ptr<const void> owner);
    // True when Parse would give settings. Copies and builds nothing.
    static bool CanParse(std::string_view file);

    // Applies a local "score" line. True when it changed the instance.
    bool LV(const RuleLine& line, RuleReport& report);

    const std::string& RuleDataId() const { return ruleDataId_; }
    int32_t ScanMode() const { return scanMode_; }
    int32_t MaxScan() const { return maxScan_; }
    const Machine& GetMachine() const { return machine_; }
    const RuleList<RuleRecord>& Rules() const { return rules_; }

    // The rule that an action of the machine fires, or null.
    const RuleRecord* RuleOfAction(int32_t action) const;

private:
    explicit InstanceSettings(Tables tables);
    void LoadActions(std::string_view ruleActions);

    std::string ruleDataId_;
    int32_t scanMode_ = 0;
    int32_t maxScan_ = 51200;
    Machine machine_;
    RuleList<RuleRecord> rules_;
    std::vector<size_t> positionOfAction_;  // differs from the action number after a skipped record
};

// The loaded instances by index name.
using InstancesByName = std::map<std::string, std::shared_ptr<InstanceSettings>>;

// Throws std::runtime_error when the file is missing or damaged.
std::shared_ptr<InstanceSettings> LoadInstanceFile(const std::string& path);
// True when LoadInstanceFile would load the file, which this only reads, with the same trace lines.
bool CanLoadInstanceFile(const std::string& path);

// Applies the "score" lines of a local rule file to every instance. False when the file cannot be read.
bool LoadCustomLocalViewRules(const std::string& path, const InstancesByName& instances, RuleReport& report);

}  // namespace VORNSDK::rules::ragel

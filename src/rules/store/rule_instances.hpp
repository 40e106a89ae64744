#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/host_notices.hpp"
#include "rules/common/record_fields.hpp"
#include "rules/common/rule_report.hpp"
#include "rules/store/record_text.hpp"
#include "rules/store/rule_files.hpp"

namespace VORNSDK {

// All that one rule engine knows: the instances of the Center and the local rules. It is built empty, filled by at most
// one of the two Load calls, and never changed once it has been published.
class CRuleInstances {
public:
    CRuleInstances(const CRuleInstances&) = delete;
    virtual ~CRuleInstances() = default;

    // Reads the index with its data files, then the configured local folder. An instance that fails to load is deleted,
    // so that the next synchronisation fetches it again. While another process keeps the index lock past its patience,
    // the files are read without it, which their being replaced only whole makes safe, and nothing is written or
    // deleted. `indexPatience` is how long it waits for that lock.
    void LoadEverything(kwb::Milliseconds indexPatience = kRuleLockPatience);

    // `folder` ends in "/". Nothing is read while local rules are switched off.
    void LoadLocalOnly(const std::string& folder, RuleReport& report);

    const HeldInstances& Held() const { return held_; }
    // The instances of the index refused for what their rules would take. They stay refused as long as the Center
    // lists them under the same name.
    const std::set<std::string>& Refused() const { return refused_; }
    // What the host is to hear of the refusals met while loading, once the caller's locks are released.
    const std::vector<kwb::HostNotice>& Notices() const { return notices_; }

    // Whether the index named instances in force that did not load. Their files are gone by now, and the Center has
    // them.
    bool LostInstances() const { return lostInstances_; }

    // Whether LoadEverything waited in vain for the index lock, and read the files without it.
    bool GaveUpOnIndexLock() const { return gaveUpOnIndexLock_; }

    // Whether LoadEverything would give the same under `settings`, as long as the index stays as it is.
    bool IsCurrent(const CSettings& settings) const { return inputs_ == DescribeInputs(settings); }

protected:
    CRuleInstances(const FamilyTraits& traits, CPtr<CSettings> settings);

    // Hands over the size of the records of an enciphered data file, then each record. False when the file cannot be
    // read, or when the fields that the set reads, as `fieldBytes` gives them, pass RecordText's budget: then no record
    // is handed over, and the instance is refused.
    bool ReadRecords(const IndexLine& line, RecordText::FieldBytes fieldBytes,
                     const std::function<void(size_t)>& onRecordBytes,
                     const std::function<void(const RecordFields&)>& onRecord);

    // For an instance refused because its first `rulesRead` rules need `heldBytes`, more than `maxHeldBytes`. The host
    // hears of it.
    void RefuseForItsRules(const std::string& name, uint64_t heldBytes, size_t rulesRead, uint64_t maxHeldBytes);

    // Keeps a line for the host's log about `subject`, a set or a scan mode, and traces it.
    void TellHost(std::string_view subject, std::string line);

    const FamilyTraits& Traits() const { return traits_; }
    const CSettings& Settings() const { return *settings_; }
    const RuleFiles& Files() const { return files_; }

private:
    // False, or a std::exception, when it is not loaded.
    virtual bool LoadInstance(const IndexLine& line) = 0;
    virtual void LoadLocalViewRules(const std::string& path, RuleReport& report) = 0;
    // After the last file.
    virtual void Compile() {}
    // A text that changes with whatever else the engine's sets are built from.
    virtual std::string DescribeOwnInputs(const CSettings&) const { return {}; }

    void LoadInstances(kwb::Milliseconds indexPatience);
    void RefuseForItsFields(const std::string& name, uint64_t fieldBytes, size_t textSize);
    void LoadListedInstances(const std::vector<IndexLine>& index);
    void LoadLocalViewRuleFiles(const std::string& folder, RuleReport& report);
    std::string DescribeInputs(const CSettings& settings) const;

    const FamilyTraits& traits_;
    const CPtr<CSettings> settings_;
    const RuleFiles files_;
    HeldInstances held_;
    std::set<std::string> refused_;
    std::vector<kwb::HostNotice> notices_;
    bool lostInstances_ = false;
    bool indexLocked_ = false;  // while the index is read
    bool gaveUpOnIndexLock_ = false;
    std::optional<std::string> inputs_;  // as they were before LoadEverything
};

}  // namespace VORNSDK

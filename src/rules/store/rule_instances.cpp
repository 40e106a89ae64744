#include "rules/store/rule_instances.hpp"

#include <utility>

#include "kwb/base/format.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "rules/common/loading.hpp"
#include "rules/store/local_folder.hpp"
#include "rules/store/record_text.hpp"

namespace VORNSDK {
CRuleInstances::CRuleInstances(const FamilyTraits& traits, CPtr<CSettings> settings)
    : traits_(traits), settings_(std::move(settings)), files_(traits, *settings_) {}

void CRuleInstances::LoadEverything(kwb::Milliseconds indexPatience) {
    inputs_ = DescribeInputs(*settings_);
    LoadInstances(indexPatience);
    RuleReport unread;
    LoadLocalOnly(settings_->GetCustomRulesFilePath(), unread);
}

void CRuleInstances::LoadLocalOnly(const std::string& folder, RuleReport& report) {
    LoadLocalViewRuleFiles(folder, report);
    Compile();
}

std::string CRuleInstances::DescribeInputs(const CSettings& settings) const {
    const std::string& folder = settings.GetCustomRulesFilePath();
    const bool readsLocalFiles = settings.IsLocalViewCustomRulesEnabled() && !folder.empty();
    return (readsLocalFiles ? DigestOfFiles(ListLocalRuleFiles(folder)) : "") + ';' + DescribeOwnInputs(settings);
}

void CRuleInstances::LoadInstances(kwb::Milliseconds indexPatience) try {
    // An engine that has never had rules leaves no lock file behind.
    if (kwb::FileExists(files_.IndexPath())) {
        const kwb::CProcessLock lock = files_.LockIndex(indexPatience);
        indexLocked_ = lock.IsHeld();
        gaveUpOnIndexLock_ = !indexLocked_;
        if (gaveUpOnIndexLock_) {
            kwb::KwbTrace(
                "%s::LoadInstances() - Another process holds the index lock: the files are read without it, "
                "and the index is left as it is",
                traits_.logClass);
        }
        if (const auto index = files_.ReadIndex()) return LoadListedInstances(*index);
    }
    kwb::KwbTrace("%s::LoadInstances() - No index file (or failed), return ...", traits_.logClass);
} catch (const kwb::CFile::CException& error) {
    kwb::KwbTrace("%s::LoadInstances() - CFile exception was caught : %s,%d",
                  traits_.IsScanner() ? traits_.logClass : "CRuleInstances", error.what(), error.Error());
}

void CRuleInstances::LoadListedInstances(const std::vector<IndexLine>& index) {
    kwb::KwbTrace("%s::LoadInstances() - Start Load %s...\n", traits_.logClass, traits_.kindOfInstances);
    for (const IndexLine& line : index) {
        try {
            if (line.current && LoadInstance(line)) held_[line.name] = line.scanMode;
        } catch (const std::exception& error) {
            kwb::KwbTrace("%s::LoadInstances() - %s", traits_.logClass, error.what());
        }
        lostInstances_ |= line.current && !held_.contains(line.name);
    }
    kwb::KwbTrace("%s::LoadInstances() - Finish loading instances", traits_.logClass);
    if (!indexLocked_) return;
    kwb::KwbTrace("%s::LoadInstances() - Synchronize index file", traits_.logClass);
    files_.SyncIndexFile(held_);
}

bool CRuleInstances::ReadRecords(const IndexLine& line, RecordText::FieldBytes fieldBytes,
                                 const std::function<void(size_t)>& onRecordBytes,
                                 const std::function<void(const RecordFields&)>& onRecord) {
    const std::string path = files_.DataPath(line.name);
    bool within = true;
    const bool loaded = LoadRuleFile(path, {traits_.recordLoader}, [&] {
        const std::string text = files_.ReadRecords(line.name, line.scanMode, indexLocked_);
        onRecordBytes(text.size());
        RecordText records(text);
        within = records.ForEachRecordWithin(fieldBytes, onRecord);
        if (!within) RefuseForItsFields(line.name, records.FieldBytesRead(), text.size());
    });
    if (!loaded) kwb::KwbTrace("%s::LoadInstances() - Load instance %s failed", traits_.logClass, path.c_str());
    return loaded && within;
}

// Such an instance would be refused again, so it is not fetched again while the Center lists it: the host is told
// once.
void CRuleInstances::RefuseForItsFields(const std::string& name, uint64_t fieldBytes, size_t textSize) {
    refused_.insert(name);
    TellHost(name, kwb::FormatString("%s::LoadInstances() - Instance %s reads %llu bytes of fields from %zu bytes of "
                                     "records, more than %llu for each: the instance is refused",
                                     traits_.logClass, name.c_str(), static_cast<unsigned long long>(fieldBytes),
                                     textSize, static_cast<unsigned long long>(RecordText::kMaxFieldBytesPerTextByte)));
}

void CRuleInstances::RefuseForItsRules(const std::string& name, uint64_t heldBytes, size_t rulesRead,
                                       uint64_t maxHeldBytes) {
    refused_.insert(name);
    TellHost(name, kwb::FormatString("%s::LoadInstances() - Instance %s needs %llu bytes for its first %zu rules, more "
                                     "than %llu: the instance is refused",
                                     traits_.logClass, name.c_str(), static_cast<unsigned long long>(heldBytes),
                                     rulesRead, static_cast<unsigned long long>(maxHeldBytes)));
}

void CRuleInstances::TellHost(std::string_view subject, std::string line) {
    kwb::KwbTrace("%s", line.c_str());
    notices_.push_back({.key = std::string(traits_.logClass) + ' ' + std::string(subject), .line = std::move(line)});
}

void CRuleInstances::LoadLocalViewRuleFiles(const std::string& folder, RuleReport& report) {
    if (!settings_->IsLocalViewCustomRulesEnabled())
        return kwb::KwbTrace("%s::LoadInstances() - Don't load LV rules - disabled", traits_.logClass);
    if (folder.empty())
        return kwb::KwbTrace("%s::LoadInstances() - Local view path is empty, skipping load", traits_.logClass);

    const std::vector<std::string> paths = ListLocalRuleFiles(folder);
    for (const std::string& path : paths) LoadLocalViewRules(path, report);
    // All four engines read the same folder, and the eval engine speaks for them.
    if (traits_.family == RuleFamily::Eval && paths.size() == kNamedRuleFileCount)
        report.Append(folder + "  - No Custom Files Found \n");
}

}  // namespace VORNSDK

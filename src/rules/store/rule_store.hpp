#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "kwb/base/host_notices.hpp"
#include "kwb/base/sharded_ref.hpp"
#include "kwb/threads/mutex.hpp"
#include "rules/store/rule_downloads.hpp"
#include "rules/store/rule_engines.hpp"
#include "rules/store/rule_fetcher.hpp"
#include "rules/store/rule_snapshot.hpp"

namespace VORNSDK {

// The rules of one engine: loads them, keeps them in step with the Center and the local folder, and publishes them.
// Thread-safe. Updates take turns, and a message never waits for one.
class RuleStore {
public:
    // Holds no rules until the first ReloadRules.
    explicit RuleStore(const CPtr<CSettings>& settings);

    // Never null.
    kwb::CRefCount<const RuleSnapshot> Current() const { return current_.Get(); }

    // Reads everything from the disk again. When it throws, the published rules stay.
    void ReloadRules(const CPtr<CSettings>& settings);

    // A family that fails keeps its rules, and after an error so do those behind it. While another process keeps a rule
    // lock past its patience, the rest of the turn is skipped, and the next tries again; the host hears of it once
    // until a turn gets the locks again. Throws only cancellation.
    void SynchronizeRules(CSession& session);

    // From a reload that met sets in force that did not load until a synchronisation with the Center has run through:
    // those sets are fetched at the first chance rather than at the next scheduled synchronisation.
    bool IsRefetchDue() const { return refetchDue_; }

    // Takes the fetch rules from the Center's settings.
    void SetFetchRules(const CSettings& settings);

    // The rules that score, each followed by a comma. Waits for an update that is under way.
    std::string GetHitRuleNames();

    // Ends the download threads.
    void Stop() noexcept { downloads_.Stop(); }

private:
    // False when the Center was busy for a family.
    bool SynchronizeWithCenter(RuleEngines& engines, CSession& session);
    void SynchronizeUnderLock(CSession& session);
    void TellOfLockOut(const std::string& reason);
    void TellOfReadingWithoutLock();
    void Publish(const RuleEngines& engines);
    void ChangeSnapshot(const std::function<void(RuleSnapshot&)>& change);

    kwb::KWBMutex updateLock_;  // guards the next five members, and is held across network calls
    RuleDownloads downloads_;
    RuleEngines published_;
    std::map<RuleFamily, FetchMemory> fetchMemory_;
    std::atomic<bool> refetchDue_{false};
    bool lockedOut_ = false;    // the host was told that another process keeps the rule locks
    kwb::HostNotices notices_;  // given to the log once updateLock_ is released

    // A login sets the fetch rules, and must not have to wait for an update that may be waiting for it.
    std::mutex snapshotMutex_;
    kwb::CShardedRef<const RuleSnapshot> current_;
};

// Reads the rule files of `folder` without installing them, and returns the complaints about them.
std::string ValidateRuleFolder(const CPtr<CSettings>& settings, std::string_view folder);

}  // namespace VORNSDK

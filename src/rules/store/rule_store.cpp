#include "rules/store/rule_store.hpp"

#include <utility>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/path.hpp"
#include "kwb/threads/cancellation.hpp"
#include "rules/store/rule_fetcher.hpp"

namespace VORNSDK {
namespace {

// False when the Center is busy. A collection for which nothing has changed stays as it is.
template <class Instances>
bool Synchronize(std::shared_ptr<const Instances>& collection, CSession& session, FetchMemory& memory) {
    const FamilyTraits& traits = Instances::kTraits;
    const CPtr<CSettings>& settings = session.GetSettings();
    kwb::KwbTrace("%s::Synchronize () - starting", traits.logClass);
    const kwb::CProcessLock lock = RuleFiles(traits, *settings).LockForSynchronization();
    if (!lock.IsHeld()) throw RuleFilesLocked("another process holds the synchronisation lock of the rule files");

    memory.refused.insert(collection->Refused().begin(), collection->Refused().end());
    const RuleFetcher::Result result = RuleFetcher(traits, session, memory).Update(collection->Held());
    if (result == RuleFetcher::Result::Busy) {
        kwb::KwbTrace("%s::Synchronize() - Center busy, will try later", traits.logClass);
        return false;
    }
    if (result == RuleFetcher::Result::FilesChanged || !collection->IsCurrent(*settings)) {
        Reload(collection, settings);
        // What was read stays, but the families after this one would each wait for the same holder.
        if (collection->GaveUpOnIndexLock())
            throw RuleFilesLocked("another process holds the index lock of the rule files");
    }
    memory.refused.insert(collection->Refused().begin(), collection->Refused().end());
    return true;
}

}  // namespace

RuleStore::RuleStore(const CPtr<CSettings>& settings) {
    published_.ForEach([&](auto& collection) { Rebuild(collection, settings, [](CRuleInstances&) {}); });
    current_.Set(kwb::MakeRef<const RuleSnapshot>());
}

void RuleStore::ReloadRules(const CPtr<CSettings>& settings) {
    {
        const kwb::CSyncObjectGuard oneUpdateAtATime(updateLock_);
        downloads_.FollowLocalRuleFiles(*settings);
        const RuleEngines engines = RuleEngines::SetUpRuleEngines(settings);
        refetchDue_ = engines.LostInstances();
        if (engines.GaveUpOnIndexLock()) TellOfReadingWithoutLock();
        Publish(engines);
    }
    notices_.Flush();
}

void RuleStore::SynchronizeRules(CSession& session) {
    const CPtr<CSettings>& settings = session.GetSettings();
    if (!settings->IsProactivePatternsEnabled() && !settings->IsLocalViewCustomRulesEnabled()) return;
    {
        const kwb::CSyncObjectGuard oneUpdateAtATime(updateLock_);
        SynchronizeUnderLock(session);
    }
    notices_.Flush();
}

void RuleStore::SynchronizeUnderLock(CSession& session) {
    const CPtr<CSettings>& settings = session.GetSettings();
    RuleEngines engines = published_;
    try {
        downloads_.FollowLocalRuleFiles(*settings);
        if (settings->IsProactivePatternsEnabled()) {
            if (SynchronizeWithCenter(engines, session)) refetchDue_ = false;
        } else {
            engines = RuleEngines::SetUpRuleEngines(settings);
        }
        lockedOut_ = false;
    } catch (const RuleFilesLocked& error) {
        TellOfLockOut(error.what());
    } catch (...) {
        kwb::RethrowIfCancellation();
        kwb::KwbTrace("CMain::SynchronizeRules() - Got exception");
    }
    for (auto& [family, memory] : fetchMemory_) notices_.Add(std::exchange(memory.notices, {}));
    if (engines != published_) Publish(engines);
}

// The holder may keep the lock for good, so the host hears of it once, and again only after a turn that got it.
void RuleStore::TellOfLockOut(const std::string& reason) {
    const std::string line = kwb::FormatString(
        "CMain::SynchronizeRules() - Waited %lld seconds, but %s: the rules are synchronised at a later turn",
        static_cast<long long>(std::chrono::duration_cast<kwb::Seconds>(kRuleLockPatience).count()), reason.c_str());
    kwb::KwbTrace("%s", line.c_str());
    if (!std::exchange(lockedOut_, true)) notices_.Add({{.line = line}});
}

// Heard once while it recurs at each start or reload: the holder may keep the lock for good.
void RuleStore::TellOfReadingWithoutLock() {
    const std::string line = kwb::FormatString(
        "CMain::ReloadRules() - Waited %lld seconds, but another process holds the index lock of the rule files: the "
        "rules were read without it, and the index is left as it is",
        static_cast<long long>(std::chrono::duration_cast<kwb::Seconds>(kRuleLockPatience).count()));
    kwb::KwbTrace("%s", line.c_str());
    notices_.Report("rule index lock", line);
}

bool RuleStore::SynchronizeWithCenter(RuleEngines& engines, CSession& session) {
    bool allDone = true;
    engines.ForEach([&](auto& collection) {
        kwb::CancellationPoint();
        FetchMemory& memory = fetchMemory_[std::decay_t<decltype(*collection)>::kTraits.family];
        const bool done = Synchronize(collection, session, memory);
        kwb::KwbTrace("CMain::ServiceManagerThread() - Synch rules %s", done ? "succeeded" : "failed");
        allDone &= done;
    });
    if (!engines.eval->NeedsFreemail()) return allDone;
    const CPtr<CSettings>& settings = session.GetSettings();
    downloads_.UpdateFreemail(*settings);
    if (!engines.eval->IsCurrent(*settings)) Reload(engines.eval, settings);
    return allDone;
}

void RuleStore::Publish(const RuleEngines& engines) {
    RuleReport unread;
    const auto registry = engines.RegisterSecondEngine(unread);
    ChangeSnapshot([&](RuleSnapshot& snapshot) {
        snapshot.secondEngine = registry;
        snapshot.scanners.clear();
        for (const auto& [name, scanner] : engines.scanner->Sets()) snapshot.scanners.push_back(scanner);
        snapshot.fixed = PublishedSets(engines.fixed->Sets());
        snapshot.eval = PublishedSets(engines.eval->Sets());
        snapshot.compound = PublishedSets(engines.compound->Sets());
    });
    published_ = engines;
    published_.ForEach([&](const auto& collection) { notices_.Add(collection->Notices()); });
}

void RuleStore::SetFetchRules(const CSettings& settings) {
    const FetchRuleSets fetch = BuildFetchRuleInstanceSettings(settings.Ext().text, settings.Ext().rules.maxScanFetch);
    ChangeSnapshot([&](RuleSnapshot& snapshot) { snapshot.fetch = fetch; });
}

void RuleStore::ChangeSnapshot(const std::function<void(RuleSnapshot&)>& change) {
    const std::lock_guard lock(snapshotMutex_);
    const auto changed = kwb::MakeRef<RuleSnapshot>(*Current());
    change(*changed);
    current_.Set(changed);
}

std::string RuleStore::GetHitRuleNames() {
    const kwb::CSyncObjectGuard oneUpdateAtATime(updateLock_);
    return Current()->secondEngine->Rules().GetHitRuleNames();
}

std::string ValidateRuleFolder(const CPtr<CSettings>& settings, std::string_view folder) {
    RuleReport report;
    RuleEngines::FromLocalFolder(settings, kwb::WithTrailingSlash(folder), report).RegisterSecondEngine(report);
    return report.Text();
}

}  // namespace VORNSDK

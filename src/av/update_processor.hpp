#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "av/av_engine.hpp"
#include "av/update_index.hpp"
#include "kwb/http/post_download_processor.hpp"
#include "kwb/http/static_downloader.hpp"
#include "kwb/threads/process_lock.hpp"

namespace VORNSDK {

class DefinitionBackup;
class UnpackedArchive;

// Brings the definition files to the version that each hit file names: by one incremental archive if it can, else from
// the full one. New files count only once the library has made a context of them; otherwise the old ones come back.
// Scans go on meanwhile, and wait only while the live files change.
class CAVEnginePostDownloadProcessor final : public kwb::http::PostDownloadProcessor {
public:
    // `currentVersion` is empty when there are no usable definitions.
    CAVEnginePostDownloadProcessor(CPtr<CSettings> settings, std::string currentVersion, CAVEngine& engine);

    bool ProcessContent(std::string_view hitFile) override;
    bool ProcessFile(kwb::CFile&) override { return true; }
    // An unchanged hit file is read from disk, since a failed update may be outstanding or a full one due.
    void ProcessNotDownloaded(int32_t status) override;

    // Whether the last cycle that came to its end left the definitions current.
    bool LastCycleSucceeded() const { return lastCycleSucceeded_; }

    // Other threads than the cycle's hold the engine lock for this.
    const std::string& CurrentVersion() const { return currentVersion_; }

    std::string HitFilePath() const { return folder_ + kHitFileName; }

private:
    struct DownloadedFile {
        std::string name;
        const std::string& spillFolder;
        const char* spillPrefix;
    };

    bool BringUpTo(const std::string& targetId);
    void RecoverFromDeadInstaller();
    std::optional<bool> FindsInstalled(const std::string& targetId);
    // Waits only while the cycle has time left for the lock: kInstallationLockPatience of waiting in all.
    kwb::CProcessLock LockFolder();
    // Traces that another process kept the installation lock for all the cycle's time, and marks the cycle locked out.
    void GiveWayToAnotherInstaller(const char* step);
    bool IsInstalledAlready(const std::string& targetId);
    std::string VersionInFolder() const;
    bool IsFullUpdateDue(const std::string& targetId) const;
    std::optional<UpdateIndex> DownloadIndex(const std::string& targetId) const;
    std::optional<kwb::http::KWBStaticContent> Download(const DownloadedFile& file) const;
    void TraceFailedUpdate() const;

    // In update_incremental.cpp.
    bool PerformIncrementalUpdate(const std::string& targetId, const UpdateIndex& index);
    const UpdateEntry* FindIncrement(const UpdateIndex& index) const;
    bool DownloadAndMerge(const std::string& targetId, const UpdateEntry& entry);
    bool MergeIncrement(const UpdateEntry& entry, const DefinitionFiles& increment);

    // In update_full.cpp.
    bool PerformFullUpdate(const std::string& targetId, const UpdateEntry& entry);
    bool HandleFile(const std::string& targetId, const UpdateEntry& entry, std::string_view archive);
    bool MoveIntoPlace(const UnpackedArchive& files);

    // Backs up the live files, lets `change` alter them and renew the main context, and then commits or rolls back.
    // It cannot be cancelled half-way. `step` names the caller in the traces. The caller holds the installation lock;
    // when another process has installed the target meanwhile, that is taken instead.
    bool Install(const std::string& targetId, const char* step, const std::function<bool()>& change);
    void RollBack(const DefinitionBackup& backup, const char* step) noexcept;

    const CPtr<CSettings> settings_;
    CAVEngine& engine_;
    const std::string& folder_;
    const kwb::http::KWBStaticDownloader downloader_;

    std::string currentVersion_;
    kwb::Clock::TimePoint lastFullUpdate_ = kwb::Clock::Now();
    kwb::Milliseconds lockWaitLeft_{0};  // of this cycle's patience for the installation lock
    bool hasUpdated_ = false;
    bool lockedOut_ = false;  // by another process in this cycle
    std::atomic<bool> lastCycleSucceeded_{false};
};

}  // namespace VORNSDK

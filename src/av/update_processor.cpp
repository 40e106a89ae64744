#include "av/update_processor.hpp"

#include "av/definition_backup.hpp"
#include "av/engine_lock.hpp"
#include "av/update_trace.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/http/response_parser.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/text/host_numbers.hpp"
#include "kwb/threads/cancellation.hpp"
#include "settings/download_options.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

CAVEnginePostDownloadProcessor::CAVEnginePostDownloadProcessor(CPtr<CSettings> settings, std::string currentVersion,
                                                               CAVEngine& engine)
    : settings_(std::move(settings)),
      engine_(engine),
      folder_(engine.DefinitionFolder()),
      downloader_(DownloadTransport(*settings_)),
      currentVersion_(std::move(currentVersion)) {}

bool CAVEnginePostDownloadProcessor::ProcessContent(std::string_view hitFile) {
    engine_.Readiness().BeginCheck();
    lockedOut_ = false;
    const std::optional<std::string> targetId = ReadHitFile(hitFile);
    const bool current = targetId && BringUpTo(*targetId);
    lastCycleSucceeded_ = current;
    if (current) engine_.Readiness().SetReady();
    engine_.Readiness().EndCheck(!current && lockedOut_);
    return current;
}

void CAVEnginePostDownloadProcessor::ProcessNotDownloaded(int32_t status) {
    if (status == kwb::http::kStatusNotModified) {
        ProcessContent(kwb::ReadWholeFile(HitFilePath(), kwb::http::ResponseParser::kMaxBodySize));
        return;
    }
    lastCycleSucceeded_ = false;
    engine_.Readiness().EndCheck(false);
    kwb::KwbTrace(
        "[CAVEnginePostDownloadProcessor::ProcessNotDownloaded] Failed to download definition files. If "
        "AVWaitForUpdatedDefFiles is enabled, the daemon will not scan any messages/files");
}

bool CAVEnginePostDownloadProcessor::BringUpTo(const std::string& targetId) {
    lockWaitLeft_ = kInstallationLockPatience;
    RecoverFromDeadInstaller();
    const bool fullUpdateDue = IsFullUpdateDue(targetId);
    if (targetId == currentVersion_ && !fullUpdateDue) {
        AV_UPDATE_TRACE("ProcessContent()] Definition files are up to date [%s], not downloading", targetId.c_str());
        return true;
    }
    const std::optional<bool> installed = FindsInstalled(targetId);
    if (!installed) {
        TraceFailedUpdate();
        return false;
    }
    if (*installed) {
        hasUpdated_ = true;
        return true;
    }
    const std::optional<UpdateIndex> index = DownloadIndex(targetId);
    if (!index) return false;

    // An index without the digest of the full archive is damaged, or no index at all.
    const bool usable = !index->current.sha256.empty();
    const bool incremental = settings_->IsAVIncrementalUpdateEnabled() && !fullUpdateDue;
    const bool updated = usable && ((incremental && PerformIncrementalUpdate(targetId, *index)) ||
                                    PerformFullUpdate(targetId, index->current));
    if (!updated) TraceFailedUpdate();
    hasUpdated_ |= updated;
    return updated;
}

// A process that died while it installed into the shared folder left its backups there, and live files that may be
// anything between old and new, which would fail every scan of the engines that go on running. Only an engine that
// starts looks for them before its first context, so each cycle looks as well. Under the installation lock, backups
// can only be those of the dead: a live installer removes its own before it lets go, and so are the files that it
// unpacks or copies aside.
void CAVEnginePostDownloadProcessor::RecoverFromDeadInstaller() try {
    const auto oneAtATime = LockInstallation(folder_, kNoWait);
    if (!oneAtATime.IsHeld()) return;
    const DefinitionsChangeLock change;
    const DefinitionBackup backup({.main = folder_ + kMainFileName, .secondary = folder_ + kSecondaryFileName});
    backup.RemoveLeftovers();
    if (!backup.RecoverFromInterruptedUpdate()) return;
    engine_.RenewMainContext(*settings_);
    currentVersion_ = engine_.MainContext()->DefinitionVersion();
} catch (const kwb::KWBApiExcep&) {
    // No lock file in the folder, which has been traced.
} catch (const CException&) {
    currentVersion_.clear();  // What was restored does not load either; the engine has no main context now.
}

// Null when another installer kept the lock for all the cycle's time.
std::optional<bool> CAVEnginePostDownloadProcessor::FindsInstalled(const std::string& targetId) try {
    const auto oneAtATime = LockFolder();
    if (!oneAtATime.IsHeld()) {
        GiveWayToAnotherInstaller("ProcessContent");
        return std::nullopt;
    }
    return IsInstalledAlready(targetId);
} catch (const kwb::KWBApiExcep&) {
    return false;
}

// Only the waiting counts against the patience: a long download between two looks at the folder takes none of it.
// The time is taken off once the lock is made, which cannot be moved out of a local.
kwb::CProcessLock CAVEnginePostDownloadProcessor::LockFolder() {
    struct TakeOffWhatWasWaited {
        ~TakeOffWhatWasWaited() { left = std::max(left - kwb::Clock::Since(start), kNoWait); }
        kwb::Milliseconds& left;
        const kwb::Clock::TimePoint start = kwb::Clock::Now();
    } const counter{lockWaitLeft_};
    return LockInstallation(folder_, lockWaitLeft_);
}

void CAVEnginePostDownloadProcessor::GiveWayToAnotherInstaller(const char* step) {
    lockedOut_ = true;
    AV_UPDATE_TRACE("%s()] Another installer holds the lock of [%s]; trying again at the next check", step,
                    folder_.c_str());
}

// A process that shares the folder may have brought it to the target. Its files are taken as they are: an increment
// merged into them once more would spoil them, and installing them again would gain nothing.
bool CAVEnginePostDownloadProcessor::IsInstalledAlready(const std::string& targetId) try {
    if (targetId == currentVersion_ || VersionInFolder() != targetId) return false;
    const auto lock = LockEngine();
    engine_.RenewMainContext(*settings_);
    currentVersion_ = targetId;
    AV_UPDATE_TRACE("ProcessContent()] Definition files [%s] are in place already, not installing", targetId.c_str());
    return true;
} catch (const CException&) {
    return false;  // Nothing usable in the folder.
}

// Empty when the folder holds nothing that loads.
std::string CAVEnginePostDownloadProcessor::VersionInFolder() const try {
    if (!kwb::IsRegularFile(folder_ + kMainFileName)) return "";
    return engine_.InitScanner(*settings_)->DefinitionVersion();
} catch (const CException&) {
    return "";
}

bool CAVEnginePostDownloadProcessor::IsFullUpdateDue(const std::string& targetId) const {
    const std::chrono::minutes interval = settings_->GetAVFullUpdateInterval();
    const kwb::Milliseconds elapsed = kwb::Clock::Since(lastFullUpdate_);
    const bool due = interval.count() != 0 && elapsed > interval;
    AV_UPDATE_TRACE(
        "ProcessContent()] sDefId [%s] m_sCurrDefFileVersion [%s] bFullUpdate [%s], m_dwFullUpdateIntervalMin[%ld], "
        "m_fullUpdateTimer.Elapsed()[%ld],m_bIncrementalMode[%s]",
        targetId.c_str(), currentVersion_.c_str(), TrueOrFalse(due), interval.count(), elapsed.count(),
        TrueOrFalse(settings_->IsAVIncrementalUpdateEnabled()));
    return due;
}

std::optional<UpdateIndex> CAVEnginePostDownloadProcessor::DownloadIndex(const std::string& targetId) const {
    const std::string name = IndexFileName(targetId);
    auto content = Download({.name = name, .spillFolder = folder_, .spillPrefix = "AVIncUpdateIni"});
    if (!content) {
        AV_UPDATE_TRACE("ProcessContent()] Failed to Download file [%s].", name.c_str());
        return std::nullopt;
    }
    AV_UPDATE_TRACE("ProcessContent()] Successfully Downloaded file [%s].", name.c_str());
    return ProcessIncrementalIndexFile(content->GetData());
}

// The request is unconditional, so a 304 is a failure like any other.
std::optional<kwb::http::KWBStaticContent> CAVEnginePostDownloadProcessor::Download(const DownloadedFile& file) const {
    kwb::http::KWBStaticContent content({
        .sources = kwb::SplitTrimmedList(settings_->GetAVUpdateUrl(), file.name),
        .spill = {.directory = file.spillFolder, .prefix = file.spillPrefix, .suffix = "tmp"},
    });
    if (!downloader_.Download(content).succeeded) return std::nullopt;
    return content;
}

void CAVEnginePostDownloadProcessor::TraceFailedUpdate() const {
    if (!hasUpdated_ && settings_->Config().av.waitForUpdatedDefFiles) {
        AV_UPDATE_TRACE(
            "ProcessContent()]  Failed to download definition files while AVWaitForUpdatedDefFiles is enabled, the "
            "daemon will not scan any messages/ files");
    } else {
        AV_UPDATE_TRACE("ProcessContent()] Failed to process downloaded Quenta AV update file.");
    }
}

bool CAVEnginePostDownloadProcessor::Install(const std::string& targetId, const char* step,
                                             const std::function<bool()>& change) {
    if (IsInstalledAlready(targetId)) return true;
    const kwb::CAutoDisableCancel noCancel;
    DefinitionBackup backup({.main = folder_ + kMainFileName, .secondary = folder_ + kSecondaryFileName});
    AV_UPDATE_TRACE("%s()] backing up old def files.", step);
    // The update goes on all the same: before the first one there is nothing to back up.
    if (!backup.BackupDefFiles(settings_->Config().av.defFilesBackupEnabled)) {
        AV_UPDATE_TRACE("%s()] Failed to backup def files.", step);
        kwb::KwbTraceDiag(kwb::kDiagError, "[CAVEnginePostDownloadProcessor::%s()] Failed to backup def files.", step);
    }
    {
        const DefinitionsChangeLock lock;
        kwb::CScopeExit undo([&] { RollBack(backup, step); });
        if (!change()) return false;
        undo.Dismiss();
        currentVersion_ = targetId;
    }
    backup.RemoveBackedDefFiles();
    return true;
}

void CAVEnginePostDownloadProcessor::RollBack(const DefinitionBackup& backup, const char* step) noexcept {
    const auto traceFailure = [step](const char* cause) {
        kwb::KwbTrace(
            "CAVEnginePostDownloadProcessor::%s() failed to initialize Main Context after restoring backed def files. "
            "Exception caught. [%s]",
            step, cause);
    };
    try {
        backup.RestoreDefFiles();
        engine_.RenewMainContext(*settings_);
    } catch (const CException& error) {
        traceFailure(error.Text());
    } catch (...) {
        traceFailure("Unknown error");
    }
}

}  // namespace VORNSDK

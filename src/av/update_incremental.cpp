#include "av/engine_lock.hpp"
#include "av/update_archive.hpp"
#include "av/update_processor.hpp"
#include "av/update_trace.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/io/scratch_folder.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

constexpr char kMainIncrementName[] = "antiviri-v2.def";
constexpr char kSecondaryIncrementName[] = "zqengconi-v2.def";

bool FailToGet(const UpdateEntry& entry) {
    AV_UPDATE_TRACE(
        "PerformIncrementalUpdate()] Failed to download or extract incremental update [%s]. Update was not successful "
        "or partial.",
        entry.fileName.c_str());
    return false;
}

}  // namespace

bool CAVEnginePostDownloadProcessor::PerformIncrementalUpdate(const std::string& targetId, const UpdateIndex& index) {
    AV_UPDATE_TRACE("ProcessContent()] Going to run PerformIncrementalUpdate()");
    AV_UPDATE_TRACE(
        "PerformIncrementalUpdate()] current deffile version: [%s], going to perform incremental update to [%s] "
        "version",
        currentVersion_.c_str(), targetId.c_str());
    const UpdateEntry* const entry = FindIncrement(index);
    if (!entry) {
        AV_UPDATE_TRACE(
            "PerformIncrementalUpdate()] Definition files are very old, Cannot perform incremental upgrade.");
        return false;
    }
    AV_UPDATE_TRACE("PerformIncrementalUpdate()] incremental upgrade to version [%s].", entry->version.c_str());
    if (!DownloadAndMerge(targetId, *entry)) return false;

    AV_UPDATE_TRACE("PerformIncrementalUpdate()] Successfully downloaded and merged [%s] file. version [%s].",
                    entry->fileName.c_str(), targetId.c_str());
    AV_UPDATE_TRACE("PerformIncrementalUpdate()] Incremental update finished, all files successfully merged");
    return true;
}

const UpdateEntry* CAVEnginePostDownloadProcessor::FindIncrement(const UpdateIndex& index) const {
    for (const UpdateEntry& entry : index.increments) {
        AV_UPDATE_TRACE(
            "PerformIncrementalUpdate()] while searching for version [%s] found [%s] in incremental ini file.",
            currentVersion_.c_str(), entry.version.c_str());
        if (entry.version == currentVersion_) return &entry;
    }
    return nullptr;
}

bool CAVEnginePostDownloadProcessor::DownloadAndMerge(const std::string& targetId, const UpdateEntry& entry) try {
    const std::string& tempFolder = settings_->Config().folders.temp;
    auto archive = Download({.name = entry.fileName, .spillFolder = tempFolder, .spillPrefix = "AVIncUpdateCont"});
    if (!archive || !IsIntactIncrement(archive->GetData(), entry)) return FailToGet(entry);

    const kwb::CScratchFolder scratch(tempFolder, "drav_av");
    const UnpackedArchive files(archive->GetData(), {.folder = scratch.Path(), .spoolFolder = folder_});
    const DefinitionFiles increment{.main = files.PathOf(kMainIncrementName),
                                    .secondary = files.PathOf(kSecondaryIncrementName)};

    AV_UPDATE_TRACE("PerformIncrementalUpdate()] going to merge version [%s].", entry.version.c_str());
    const auto oneAtATime = LockFolder();
    if (!oneAtATime.IsHeld()) {
        GiveWayToAnotherInstaller("PerformIncrementalUpdate");
        return FailToGet(entry);
    }
    return Install(targetId, "PerformIncrementalUpdate", [&] { return MergeIncrement(entry, increment); });
} catch (const kwb::CFile::CException& error) {
    kwb::KwbTrace(
        "[CAVEnginePostDownloadProcessor::DownloadAndExtractIncrementalUpdateFile()] Exception caught while processing "
        "file: %d %s",
        error.Error(), error.what());
    return FailToGet(entry);
} catch (const kwb::KWBApiExcep&) {
    return FailToGet(entry);  // No lock file in the folder, which has been traced.
}

bool CAVEnginePostDownloadProcessor::MergeIncrement(const UpdateEntry& entry, const DefinitionFiles& increment) try {
    AV_UPDATE_TRACE("PerformIncrementalUpdate()] merging version [%s].", entry.version.c_str());
    // A process that shares the folder may have installed another version since this engine read it. The increment
    // fits only the version that it was made for, and merged into another would spoil the files.
    if (const std::string inFolder = VersionInFolder(); inFolder != entry.version) {
        AV_UPDATE_TRACE("PerformIncrementalUpdate()] The definition folder holds version [%s], not [%s].",
                        inFolder.c_str(), entry.version.c_str());
        return false;
    }
    CAVMainContext* const context = engine_.MainContext();
    if (const int32_t error = context ? context->Merge(increment) : VSE_NOT_INITIALISED) {
        AV_UPDATE_TRACE(
            "PerformIncrementalUpdate()] Failed to merge incremental update [%s]. Update was not successful or "
            "partial. Error=%d. hScan=%u",
            entry.fileName.c_str(), error, context ? context->Handle() : 0);
        return false;
    }
    AV_UPDATE_TRACE("PerformIncrementalUpdate()] verify initializing Main Context after merge. ");
    engine_.RenewMainContext(*settings_);
    return true;
} catch (const CException& error) {
    kwb::KwbTrace(
        "CAVEnginePostDownloadProcessor::PerformIncrementalUpdate() failed to initialize Main Context after merge. "
        "Exception caught. [%s]",
        error.Text());
    return false;
}

}  // namespace VORNSDK

/*
 * Replaces the whole set of definition files with the content of one downloaded archive.
 * PerformFullUpdate downloads it, and HandleFile checks it, takes the folder's lock, unpacks it
 * and looks for both required files. MoveIntoPlace, which runs inside Install, then renames the
 * files over the live ones and renews the engine's main context. Unpacking writes under temporary
 * names, so a failure up to that point leaves the live files as they were. Failures of files, the
 * lock or the library come back as false.
 */
#include <cerrno>

#include "av/engine_lock.hpp"
#include "av/update_archive.hpp"
#include "av/update_processor.hpp"
#include "av/update_trace.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/io/file_system.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

bool CAVEnginePostDownloadProcessor::PerformFullUpdate(const std::string& targetId, const UpdateEntry& entry) {
    const std::string name = FullArchiveName(targetId);
    AV_UPDATE_TRACE("ProcessContent()] Going to run PerformFullUpdate()");
    AV_UPDATE_TRACE("PerformFullUpdate()] going to download version [%s] %s %s", targetId.c_str(), entry.sha256.c_str(),
                    entry.size.c_str());
    AV_UPDATE_TRACE("PerformFullUpdate()] Downloading file [%s]", name.c_str());
    auto archive = Download({.name = name, .spillFolder = folder_, .spillPrefix = "AVFullUpdate"});
    if (!archive) {
        AV_UPDATE_TRACE("PerformFullUpdate()] Failed to download zip file. def file [%s] Not Updated", name.c_str());
        return false;
    }
    AV_UPDATE_TRACE("PerformFullUpdate()] Download Done. ");
    // The data is a view into `archive`, which has to stay alive until HandleFile returns.
    if (!HandleFile(targetId, entry, archive->GetData())) {
        AV_UPDATE_TRACE("PerformFullUpdate()] Failed with HandleFile [%s]. def file Not Updated", name.c_str());
        return false;
    }
    AV_UPDATE_TRACE("PerformFullUpdate()] Full update def file [%s] successfully downloaded and processed",
                    name.c_str());
    // Set on success alone, so a failed attempt does not pass for a full update.
    lastFullUpdate_ = kwb::Clock::Now();
    return true;
}

bool CAVEnginePostDownloadProcessor::HandleFile(const std::string& targetId, const UpdateEntry& entry,
                                                std::string_view archive) try {
    AV_UPDATE_TRACE("HandleFile()] start %s %s ", entry.size.c_str(), entry.sha256.c_str());
    // Comes before the lock and the unpacking, so a damaged download neither holds up another
    // installer nor writes into the folder.
    if (!IsIntactFullArchive(archive, entry)) return false;

    const auto oneAtATime = LockFolder();
    // Without the lock another installer is at work on the same folder, and this one leaves the
    // update to it.
    if (!oneAtATime.IsHeld()) {
        GiveWayToAnotherInstaller("HandleFile");
        return false;
    }
    AV_UPDATE_TRACE("HandleFile()] open zip files.");
    // Unpacks into the definition folder itself, so that each later move is a rename within one
    // folder and not a copy.
    const UnpackedArchive files(archive, {.folder = folder_, .spoolFolder = folder_});
    // Both files must be there before the first rename. An archive with just the main file would
    // otherwise pair it with the secondary file of the old set.
    for (const std::string name : {kMainFileName, kSecondaryFileName}) {
        if (!files.Names().contains(name)) throw kwb::CFile::CException("the archive lacks " + name, ENOENT);
    }
    if (!Install(targetId, "HandleFile", [&] { return MoveIntoPlace(files); })) return false;
    AV_UPDATE_TRACE("HandleFile()] Successfully updated def files.");
    return true;
} catch (const kwb::CFile::CException& error) {
    AV_UPDATE_TRACE("HandleFile] Exception caught while processing file: %d %s", error.Error(), error.what());
    return false;
} catch (const kwb::KWBApiExcep&) {
    return false;  // No lock file in the folder, which has been traced.
}

// Catches its own exceptions, so that Install sees a failed move or a refused set of definitions
// as false.
bool CAVEnginePostDownloadProcessor::MoveIntoPlace(const UnpackedArchive& files) try {
    AV_UPDATE_TRACE("HandleFile()] rename to new files.");
    // Moves every entry of the archive, not just the two required files. The names were checked as
    // plain file names during unpacking, so each target lies directly in the folder.
    for (const std::string& name : files.Names()) kwb::CFile::Move(files.PathOf(name), folder_ + name);
    // The new names too must outlast a power cut, else the library may meet old and new files side by side.
    if (const int error = kwb::SyncFolder(folder_)) {
        kwb::KwbTrace("[CAVEnginePostDownloadProcessor::HandleFile] The folder %s could not be synced: %d",
                      folder_.c_str(), error);
    }
    AV_UPDATE_TRACE("HandleFile()] InitScanner (first time).");
    // Has to follow the renames, since a context takes the definitions that are on disk when it is
    // made.
    engine_.RenewMainContext(*settings_);
    return true;
} catch (const kwb::CFile::CException& error) {
    kwb::KwbTrace("[%s:%d][CAVEnginePostDownloadProcessor::HandleFile] Exception caught while processing file: %d %s",
                  KWB_HERE, error.Error(), error.what());
    return false;
} catch (const CException& error) {
    kwb::KwbTrace(
        "[%s:%d] CAVEnginePostDownloadProcessor::HandleFile() failed to initialize Main Context. Exception caught. "
        "[%s]",
        KWB_HERE, error.Text());
    return false;
}

}  // namespace VORNSDK

/*
 * Copies the live definition files before an update, moves the copies back when it fails and
 * deletes them when it is done. The main file and the secondary one are handled in a fixed order,
 * so the copies found on disk show where a process stopped. RecoverFromInterruptedUpdate reads
 * that state and needs no memory of the earlier run, whereas RestoreDefFiles relies on made_ from
 * the same object.
 */
#include "av/definition_backup.hpp"

#include <algorithm>
#include <cstdio>

#include "av/update_trace.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/path.hpp"

namespace VORNSDK {
namespace {

std::string BackupOf(const std::string& path) { return path + "_bkp"; }

// As CFile::CreateTemp names the files aside: the path, a dot, upper-case hexadecimal digits and ".tmp".
bool IsFileAsideOf(std::string_view name, std::string_view target) {
    constexpr std::string_view kSuffix = ".tmp";
    if (!name.starts_with(target) || !name.substr(target.size()).starts_with('.') || !name.ends_with(kSuffix))
        return false;
    // For the target "a.dat", the name "a.dat.1F.tmp" has 12 characters, so 12 - 5 - 1 - 4 = 2 are
    // taken from position 6, giving "1F". For "a.dat.tmp" the count wraps round and the rest,
    // "tmp", is taken, which the digit test rejects.
    const std::string_view digits = name.substr(target.size() + 1, name.size() - target.size() - 1 - kSuffix.size());
    return !digits.empty() && digits.find_first_not_of("0123456789ABCDEF") == digits.npos;
}

bool BackUp(const std::string& path) try {
    kwb::CFile::Copy(path, BackupOf(path));
    return true;
} catch (const kwb::CFile::CException&) {
    AV_UPDATE_TRACE("BackupDefFiles] Failed to copy [%s] to [%s].", path.c_str(), BackupOf(path).c_str());
    return false;
}

bool Restore(const std::string& path) try {
    // The move uses up the copy, so a copy that still exists marks a file not yet restored.
    kwb::CFile::Move(BackupOf(path), path);
    return true;
} catch (const kwb::CFile::CException&) {
    AV_UPDATE_TRACE("RestoreDefFiles] Failed to rename [%s] to [%s].", BackupOf(path).c_str(), path.c_str());
    return false;
}

}  // namespace

size_t DefinitionBackup::RemoveLeftovers() const {
    // Keeps the slash: "/d/a.dat" gives "/d/". The secondary file's leftovers are looked for in
    // this folder too.
    const std::string folder = live_.main.substr(0, live_.main.rfind('/') + 1);
    // The copies need entries of their own, because "a.dat_bkp.1F.tmp" has no dot right after
    // "a.dat" and so does not match the live name.
    const std::string targets[] = {kwb::GetFileNameFromPath(live_.main), kwb::GetFileNameFromPath(live_.secondary),
                                   BackupOf(kwb::GetFileNameFromPath(live_.main)),
                                   BackupOf(kwb::GetFileNameFromPath(live_.secondary))};
    size_t removed = 0;
    for (const std::string& name : kwb::KWBDirectoryUtils::ListFiles(folder)) {
        const auto isAside = [&](const std::string& target) { return IsFileAsideOf(name, target); };
        if (std::ranges::none_of(targets, isAside) || !kwb::RemoveFile(folder + name)) continue;
        AV_UPDATE_TRACE("RemoveLeftovers] [%s] that an installer left was removed.", (folder + name).c_str());
        ++removed;
    }
    return removed;
}

bool DefinitionBackup::BackupDefFiles(bool enabled) {
    AV_UPDATE_TRACE("BackupDefFiles()] starting with files [%s] [%s].", live_.main.c_str(), live_.secondary.c_str());
    if (!enabled) {
        AV_UPDATE_TRACE("BackupDefFiles()] Backup is disabled by configuration (AVDefFilesBackupEnabled).");
        // made_ stays false, so a later RestoreDefFiles leaves the live files alone.
        return true;
    }
    // The secondary file is copied only after the main one succeeded. One failure leaves made_
    // false.
    made_ = BackUp(live_.main) && BackUp(live_.secondary);
    return made_;
}

void DefinitionBackup::RestoreDefFiles() const {
    AV_UPDATE_TRACE("RestoreDefFiles()] starting with files [%s] [%s].", live_.main.c_str(), live_.secondary.c_str());
    if (!made_) {
        AV_UPDATE_TRACE("RestoreDefFiles()] Backup was not performed. exiting.");
    } else if (Restore(live_.main)) {
        Restore(live_.secondary);
    }
}

void DefinitionBackup::RemoveBackedDefFiles() const {
    AV_UPDATE_TRACE("RemoveBackedDefFiles()] starting with files [%s] [%s].", live_.main.c_str(),
                    live_.secondary.c_str());
    for (const std::string& path : {BackupOf(live_.secondary), BackupOf(live_.main)}) {
        // A copy that does not exist ends up here too, as after a disabled backup, and is only
        // traced.
        if (std::remove(path.c_str()) != 0) AV_UPDATE_TRACE("RemoveDefFiles] [%s] was not unlinked.", path.c_str());
    }
}

// Copies are made main first and removed main last, and a restore moves the main one first. So both copies mean that
// the live files may be anything between old and new; the secondary one alone, that a restore stopped half-way; the
// main one alone, that the live files are whole, as the backup or its removal stopped half-way.
bool DefinitionBackup::RecoverFromInterruptedUpdate() const {
    const bool main = kwb::FileExists(BackupOf(live_.main));
    const bool secondary = kwb::FileExists(BackupOf(live_.secondary));
    if (!main && !secondary) return false;
    kwb::KwbTraceDiag(kwb::kDiagNotice, "[DefinitionBackup] An update of [%s] was interrupted; recovering.",
                      live_.main.c_str());
    if (main && secondary) {
        // The order of RestoreDefFiles again, so if this recovery is cut short between the moves,
        // the next one finds the secondary copy alone and finishes.
        if (Restore(live_.main)) Restore(live_.secondary);
    } else if (secondary) {
        Restore(live_.secondary);
    } else {
        kwb::RemoveFile(BackupOf(live_.main));
    }
    return true;
}

}  // namespace VORNSDK

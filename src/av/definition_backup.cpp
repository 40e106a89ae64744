#include "av/definition_backup.hpp"

#include <cstdio>

#include "av/update_trace.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"

namespace VORNSDK {
namespace {

std::string BackupOf(const std::string& path) { return path + "_bkp"; }

bool BackUp(const std::string& path) try {
    kwb::CFile::Copy(path, BackupOf(path));
    return true;
} catch (const kwb::CFile::CException&) {
    AV_UPDATE_TRACE("BackupDefFiles] Failed to copy [%s] to [%s].", path.c_str(), BackupOf(path).c_str());
    return false;
}

bool Restore(const std::string& path) try {
    kwb::CFile::Move(BackupOf(path), path);
    return true;
} catch (const kwb::CFile::CException&) {
    AV_UPDATE_TRACE("RestoreDefFiles] Failed to rename [%s] to [%s].", BackupOf(path).c_str(), path.c_str());
    return false;
}

}  // namespace

bool DefinitionBackup::BackupDefFiles(bool enabled) {
    AV_UPDATE_TRACE("BackupDefFiles()] starting with files [%s] [%s].", live_.main.c_str(), live_.secondary.c_str());
    if (!enabled) {
        AV_UPDATE_TRACE("BackupDefFiles()] Backup is disabled by configuration (AVDefFilesBackupEnabled).");
        return true;
    }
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
        if (Restore(live_.main)) Restore(live_.secondary);
    } else if (secondary) {
        Restore(live_.secondary);
    } else {
        kwb::RemoveFile(BackupOf(live_.main));
    }
    return true;
}

}  // namespace VORNSDK

#pragma once

#include "av/scan_context.hpp"

namespace VORNSDK {

// Copies of the live definition files, from which a failed update is undone. Failures are traced.
class DefinitionBackup {
public:
    explicit DefinitionBackup(DefinitionFiles live) : live_(std::move(live)) {}

    // When not `enabled` it copies nothing, which counts as success.
    bool BackupDefFiles(bool enabled);

    // Does nothing unless both copies were made.
    void RestoreDefFiles() const;
    // The secondary copy goes first, so that a removal cut short cannot be taken for a restore cut short.
    void RemoveBackedDefFiles() const;

    // Undoes what a process that died during an update left: the live files may then be half old and half new. True
    // when there was anything to undo.
    bool RecoverFromInterruptedUpdate() const;

    // Removes the files that an installer writes aside and renames over the live files and their copies, which one that
    // died left behind: "<file>.<hex>.tmp" and "<file>_bkp.<hex>.tmp", each as large as a whole definition set. Only
    // under the installation lock, where no installer that lives is writing them. Returns how many it removed.
    size_t RemoveLeftovers() const;

private:
    const DefinitionFiles live_;
    bool made_ = false;
};

}  // namespace VORNSDK

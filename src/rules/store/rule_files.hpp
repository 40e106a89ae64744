#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/rc4.hpp"
#include "kwb/threads/process_lock.hpp"
#include "rules/store/family_traits.hpp"

namespace VORNSDK {

// The scan mode of each instance, by index name: its key directly followed by its data identifier.
using HeldInstances = std::map<std::string, int32_t>;

struct IndexLine {
    std::string name;
    int32_t scanMode = 0;
    bool current = false;  // else it was dropped, and its data file is still to be deleted
};

// False for a text that could lead out of the folder, break an index line or a request header, or be too long for a
// file's name.
bool IsSafeIndexName(std::string_view name);

// How long a host waits for either rule lock. A holder that dies frees it at once; one that keeps it longer is
// stopped or hung (a debugger, a frozen cgroup, a disk that does not answer), and the host goes on without the lock
// rather than hold up its service thread or its start.
inline constexpr kwb::Milliseconds kRuleLockPatience{30'000};

// Another process kept a rule lock past kRuleLockPatience.
class RuleFilesLocked : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One rule engine's files in the rules folder, which every engine and process with that TempDir shares: an index, and
// a data file for each instance. Files are only ever replaced whole.
class RuleFiles {
public:
    // Both must outlive it.
    RuleFiles(const FamilyTraits& traits, const CSettings& settings) : traits_(traits), config_(settings.Config()) {}

    // Each lock covers all four families. The first, held across a synchronisation, comes before the second, which is
    // held while an index and the files it names must agree. Each waits at most kRuleLockPatience, and is then not
    // held (see IsHeld).
    kwb::CProcessLock LockForSynchronization() const { return Lock("drav_OrvantaRuleIndex.lock", kRuleLockPatience); }
    kwb::CProcessLock LockIndex(kwb::Milliseconds patience = kRuleLockPatience) const {
        return Lock("drav_OrvantaRuleSync.lock", patience);
    }

    std::string IndexPath() const { return Path(traits_.indexFile); }
    std::string GetDataFileName(std::string_view name) const;
    std::string DataPath(std::string_view name) const { return Path(GetDataFileName(name)); }

    // Nothing when the index cannot be read.
    std::optional<std::vector<IndexLine>> ReadIndex() const;

    // Makes the index list `held`, and deletes the data files of all else that it named. Throws CFile::CException, and
    // RuleFilesLocked, having written nothing, when another process keeps LockIndex.
    void SyncIndexFile(const HeldInstances& held) const;

    enum class Written { Yes, Damaged, TooLarge };
    // For the enciphered families. Both throw when the disk fails. Nothing is written when `gzip` is damaged or holds
    // more than kMaxRuleDataSize; zlib's own want of memory, which is its only other way to fail, counts as the
    // latter.
    Written WriteRecords(std::string_view name, int32_t scanMode, std::string_view gzip) const;
    // The records as the Center sent them. A file of an earlier release, which has no digest, is written again with
    // one, but only when `indexLocked`: the caller holds LockIndex. Throws CFile::CException "damaged file" for a file
    // that is not whole, or that came with another scan mode.
    std::string ReadRecords(std::string_view name, int32_t scanMode, bool indexLocked) const;

private:
    std::string Path(std::string_view fileName) const { return config_.folders.temp + std::string(fileName); }
    kwb::CProcessLock Lock(std::string_view fileName, kwb::Milliseconds patience) const {
        return {Path(fileName), patience};
    }
    std::string FormatIndexLine(const IndexLine& line) const;
    kwb::CRC4 MakeCipher() const;
    void WriteEnciphered(std::string_view name, int32_t scanMode, std::string_view records) const;
    void RewriteWithDigest(std::string_view name, int32_t scanMode, std::string_view records) const;

    const FamilyTraits& traits_;
    const Configuration& config_;
};

}  // namespace VORNSDK

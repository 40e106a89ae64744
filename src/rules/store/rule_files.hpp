#pragma once

#include <cstdint>
#include <map>
#include <optional>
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

// One rule engine's files in the rules folder, which every engine and process with that TempDir shares: an index, and
// a data file for each instance. Files are only ever replaced whole.
class RuleFiles {
public:
    // Both must outlive it.
    RuleFiles(const FamilyTraits& traits, const CSettings& settings) : traits_(traits), config_(settings.Config()) {}

    // Each lock covers all four families. The first, held across a synchronisation, comes before the second, which is
    // held while an index and the files it names must agree.
    kwb::CProcessLock LockForSynchronization() const { return kwb::CProcessLock(Path("drav_OrvantaRuleIndex.lock")); }
    kwb::CProcessLock LockIndex() const { return kwb::CProcessLock(Path("drav_OrvantaRuleSync.lock")); }

    std::string IndexPath() const { return Path(traits_.indexFile); }
    std::string GetDataFileName(std::string_view name) const;
    std::string DataPath(std::string_view name) const { return Path(GetDataFileName(name)); }

    // Nothing when the index cannot be read.
    std::optional<std::vector<IndexLine>> ReadIndex() const;

    // Makes the index list `held`, and deletes the data files of all else that it named. Throws CFile::CException.
    void SyncIndexFile(const HeldInstances& held) const;

    enum class Written { Yes, Damaged, TooLarge };
    // For the enciphered families. Both throw when the disk fails. Nothing is written when `gzip` is damaged or holds
    // more than kMaxRuleDataSize; zlib's own want of memory, which is its only other way to fail, counts as the
    // latter.
    Written WriteRecords(std::string_view name, int32_t scanMode, std::string_view gzip) const;
    // The records as the Center sent them. A file of an earlier release, which has no digest, is written again with
    // one. Throws CFile::CException "damaged file" for a file that is not whole, or that came with another scan mode.
    // The caller holds LockIndex.
    std::string ReadRecords(std::string_view name, int32_t scanMode) const;

private:
    std::string Path(std::string_view fileName) const { return config_.folders.temp + std::string(fileName); }
    std::string FormatIndexLine(const IndexLine& line) const;
    kwb::CRC4 MakeCipher() const;
    void WriteEnciphered(std::string_view name, int32_t scanMode, std::string_view records) const;
    void RewriteWithDigest(std::string_view name, int32_t scanMode, std::string_view records) const;

    const FamilyTraits& traits_;
    const Configuration& config_;
};

}  // namespace VORNSDK

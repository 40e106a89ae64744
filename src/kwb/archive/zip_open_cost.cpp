#include "kwb/archive/zip_open_cost.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kwb/archive/zip_directory.hpp"
#include "kwb/archive/zip_names.hpp"

namespace kwb {
namespace {

// libzip checks an entry against its local header by reading the header again, and merges its extra fields into the
// entry's: each field that it adds is compared with those already there, at most the entry's own and the header's.
struct LocalCheck {
    uint64_t work = 0;
    uint64_t mergedFields = 0;
};

// Making and freeing a node of an extra field takes about as long as 25 fields compared.
constexpr uint64_t kWorkPerNode = 25;

// Entries that share a local header have it read once here. It stops past `limit`, so that counting the fields of
// headers, which takes no longer than libzip's merging of them, stays within the bound as well.
LocalCheck CheckAgainstLocalHeaders(std::string_view archive, const ZipDirectoryReading& directory, uint64_t limit) {
    std::vector<uint64_t> offsets;
    for (const ZipDirectoryEntry& entry : directory.entries) offsets.push_back(entry.localOffset);
    std::ranges::sort(offsets);
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<std::optional<std::optional<ZipLocalHeader>>> headers(offsets.size());

    LocalCheck check;
    for (const ZipDirectoryEntry& entry : directory.entries) {
        auto& read = headers[std::ranges::lower_bound(offsets, entry.localOffset) - offsets.begin()];
        if (!read) read = ReadLocalHeader(archive, entry.localOffset);
        const std::optional<ZipLocalHeader>& header = *read;
        if (!header) continue;
        check.work += kZipWeighingPerEntry;
        const uint64_t fields = header->extraFieldCount;
        // libzip gives up on the directory at a header that it refuses, once it has made a node of each field before
        // the fault and freed it.
        if (header->refused) {
            check.work += header->size + kWorkPerNode * fields;
            break;
        }
        check.work += header->size + fields * (entry.extraFieldCount + fields);
        check.mergedFields += fields;
        if (check.work > limit) break;
    }
    return check;
}

uint64_t ExtraFieldsOf(const ZipDirectoryReading& directory) {
    uint64_t fields = 0;
    for (const ZipDirectoryEntry& entry : directory.entries) fields += entry.extraFieldCount;
    return fields;
}

uint64_t Allowed(uint64_t allowance, uint64_t perEntry, const ZipDirectoryReading& directory) {
    return allowance + perEntry * directory.entries.size();
}

bool HasTooManyNameComparisons(const ZipDirectoryReading& directory) {
    std::vector<std::string> names;
    names.reserve(directory.entries.size());
    for (const ZipDirectoryEntry& entry : directory.entries) names.push_back(ZipTableName(entry));
    const uint64_t limit = Allowed(kZipNameComparisonAllowance, kZipNameComparisonsPerEntry, directory);
    return CountZipNameComparisons(names, limit) > limit;
}

bool ReadsDataTooOften(std::string_view archive, const ZipDirectoryReading& directory) {
    uint64_t read = 0;
    for (const ZipDirectoryEntry& entry : directory.entries) {
        if (entry.localOffset < archive.size())
            read += std::min(entry.compressedSize, archive.size() - entry.localOffset);
    }
    return read > kZipDataReadsPerByte * archive.size() + kZipDataReadAllowance;
}

// libzip reads every directory named, and checks those that it reads whole against their local headers once there are
// two of them. The one that it keeps is checked again for each rival while none has been found to cover anything.
class Weighing {
public:
    void Read(const ZipDirectoryReading& directory) {
        reading_ += directory.bytesRead + kZipWeighingPerEntry * directory.entries.size();
    }
    // libzip lists one of the directories that it takes, and its weighing is paid for by each entry of the largest.
    void Take(const ZipDirectoryReading& directory) { listed_ = std::max<uint64_t>(listed_, directory.entries.size()); }
    void Check(const LocalCheck& check) {
        checks_ += check.work;
        mostWork_ = std::max(mostWork_, check.work);
        ++checked_;
    }
    bool IsTooMuchFor(std::string_view archive) const {
        const uint64_t checking = checked_ > 1 ? checks_ + (checked_ - 1) * mostWork_ : 0;
        return reading_ + checking > LimitFor(archive);
    }
    uint64_t LimitFor(std::string_view archive) const {
        return kZipWeighingAllowance + kZipWeighingPerByte * archive.size() + kZipWeighingPerListedEntry * listed_;
    }

private:
    uint64_t reading_ = 0;
    uint64_t listed_ = 0;
    uint64_t checks_ = 0;
    uint64_t mostWork_ = 0;
    uint64_t checked_ = 0;
};

bool HasTooManyExtraFields(const ZipDirectoryReading& directory, uint64_t mergedFields) {
    return ExtraFieldsOf(directory) + mergedFields >
           Allowed(kZipExtraFieldAllowance, kZipExtraFieldsPerEntry, directory);
}

// What listing a directory costs libzip when it keeps it.
ZipOpenCost CostOfListing(std::string_view archive, const ZipDirectoryReading& directory) {
    if (HasTooManyExtraFields(directory, 0)) return ZipOpenCost::ExtraFields;
    if (!directory.whole) return ZipOpenCost::Ordinary;
    if (HasTooManyNameComparisons(directory)) return ZipOpenCost::NameComparisons;
    if (ReadsDataTooOften(archive, directory)) return ZipOpenCost::DataReads;
    return ZipOpenCost::Ordinary;
}

}  // namespace

ZipOpenCost WeighZipOpening(std::string_view archive, const EndRecordSurvey& survey) {
    Weighing weighing;
    const auto check = [&](const ZipDirectoryReading& directory) {
        const LocalCheck local = CheckAgainstLocalHeaders(archive, directory, weighing.LimitFor(archive));
        weighing.Check(local);
        if (weighing.IsTooMuchFor(archive)) return ZipOpenCost::Weighing;
        return HasTooManyExtraFields(directory, local.mergedFields) ? ZipOpenCost::ExtraFields : ZipOpenCost::Ordinary;
    };
    // libzip checks the first directory that it takes only once it meets a second.
    std::optional<ZipDirectoryReading> unchecked;
    size_t taken = 0;
    for (const ZipDirectorySpan& span : survey.read) {
        ZipDirectoryReading directory = ReadZipDirectory(archive, span);
        if (survey.read.size() > 1) weighing.Read(directory);
        if (directory.whole) weighing.Take(directory);
        if (weighing.IsTooMuchFor(archive)) return ZipOpenCost::Weighing;
        if (const ZipOpenCost cost = CostOfListing(archive, directory); cost != ZipOpenCost::Ordinary) return cost;
        if (!directory.whole) continue;
        if (++taken == 1) {
            unchecked = std::move(directory);
            continue;
        }
        if (unchecked) {
            const ZipOpenCost cost = check(*unchecked);
            unchecked.reset();
            if (cost != ZipOpenCost::Ordinary) return cost;
        }
        if (const ZipOpenCost cost = check(directory); cost != ZipOpenCost::Ordinary) return cost;
    }
    return ZipOpenCost::Ordinary;
}

}  // namespace kwb

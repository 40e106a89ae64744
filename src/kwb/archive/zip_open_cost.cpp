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

// Entries that share a local header have it read once here.
LocalCheck CheckAgainstLocalHeaders(std::string_view archive, const ZipDirectoryReading& directory) {
    std::vector<uint64_t> offsets;
    for (const ZipDirectoryEntry& entry : directory.entries) offsets.push_back(entry.localOffset);
    std::ranges::sort(offsets);
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<std::optional<ZipLocalHeader>> headers;
    for (const uint64_t offset : offsets) headers.push_back(ReadLocalHeader(archive, offset));

    LocalCheck check;
    for (const ZipDirectoryEntry& entry : directory.entries) {
        const auto& header = headers[std::ranges::lower_bound(offsets, entry.localOffset) - offsets.begin()];
        if (!header) continue;
        const uint64_t fields = header->extraFieldCount;
        check.work += header->size + fields * (entry.extraFieldCount + fields);
        check.mergedFields += fields;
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
    void Read(const ZipDirectoryReading& directory) { bytes_ += directory.bytesRead; }
    void Check(const LocalCheck& check) {
        checks_ += check.work;
        mostWork_ = std::max(mostWork_, check.work);
        ++checked_;
    }
    bool IsTooMuchFor(std::string_view archive) const {
        const uint64_t checking = checked_ > 1 ? checks_ + (checked_ - 1) * mostWork_ : 0;
        return bytes_ + checking > kZipWeighingAllowance + kZipWeighingPerByte * archive.size();
    }

private:
    uint64_t bytes_ = 0;
    uint64_t checks_ = 0;
    uint64_t mostWork_ = 0;
    uint64_t checked_ = 0;
};

}  // namespace

ZipOpenCost WeighZipOpening(std::string_view archive, const EndRecordSurvey& survey) {
    const bool weighs = survey.read.size() > 1;
    Weighing weighing;
    for (const ZipDirectorySpan& span : survey.read) {
        const ZipDirectoryReading directory = ReadZipDirectory(archive, span);
        uint64_t fields = ExtraFieldsOf(directory);
        if (weighs) weighing.Read(directory);
        if (weighs && directory.whole) {
            const LocalCheck check = CheckAgainstLocalHeaders(archive, directory);
            weighing.Check(check);
            fields += check.mergedFields;
        }
        if (weighing.IsTooMuchFor(archive)) return ZipOpenCost::Weighing;
        if (fields > Allowed(kZipExtraFieldAllowance, kZipExtraFieldsPerEntry, directory)) {
            return ZipOpenCost::ExtraFields;
        }
        if (!directory.whole) continue;
        if (HasTooManyNameComparisons(directory)) return ZipOpenCost::NameComparisons;
        if (ReadsDataTooOften(archive, directory)) return ZipOpenCost::DataReads;
    }
    return ZipOpenCost::Ordinary;
}

}  // namespace kwb

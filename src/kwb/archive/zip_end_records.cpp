#include "kwb/archive/zip_end_records.hpp"

#include <algorithm>
#include <cstdint>

#include "kwb/base/little_endian.hpp"

namespace kwb {
namespace {

struct Record {
    std::string_view signature;
    size_t size;       // without the parts of varying length
    size_t pointerAt;  // where it holds the offset of the record that it leads to
};

constexpr Record kDirectoryEntry{"PK\x01\x02", 46, 42};
constexpr Record kEnd{"PK\x05\x06", 22, 16};
constexpr Record kZip64End{"PK\x06\x06", 56, 48};
constexpr Record kZip64Locator{"PK\x06\x07", 20, 8};  // stands right before the end record

bool IsRecordAt(std::string_view archive, uint64_t offset, const Record& record) {
    return offset < archive.size() && archive.size() - offset >= record.size &&
           archive.substr(offset).starts_with(record.signature);
}

bool PointsAtDirectory(std::string_view archive, size_t end) {
    if (!IsRecordAt(archive, end, kEnd)) return false;
    if (end < kZip64Locator.size || !IsRecordAt(archive, end - kZip64Locator.size, kZip64Locator)) {
        return IsRecordAt(archive, ReadLittleEndian<uint32_t>(archive, end + kEnd.pointerAt), kDirectoryEntry);
    }
    const auto zip64End = ReadLittleEndian<uint64_t>(archive, end - kZip64Locator.size + kZip64Locator.pointerAt);
    return IsRecordAt(archive, zip64End, kZip64End) &&
           IsRecordAt(archive, ReadLittleEndian<uint64_t>(archive, zip64End + kZip64End.pointerAt), kDirectoryEntry);
}

}  // namespace

std::vector<size_t> FindRivalEndRecords(std::string_view archive) {
    std::vector<size_t> ends;
    size_t at = archive.size() - std::min(archive.size(), kZipTailSize);
    for (; (at = archive.find(kEnd.signature, at)) != archive.npos; ++at) ends.push_back(at);
    if (ends.empty()) return ends;

    std::ranges::reverse(ends);
    const auto genuine = std::ranges::find_if(ends, [&](size_t end) { return PointsAtDirectory(archive, end); });
    ends.erase(genuine == ends.end() ? ends.begin() : genuine);
    return ends;
}

}  // namespace kwb

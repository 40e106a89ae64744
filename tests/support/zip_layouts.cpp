#include "tests/support/zip_layouts.hpp"

#include "kwb/base/little_endian.hpp"
#include "standins/downloads/zip_builder.hpp"

namespace test {
namespace {

constexpr size_t kEndRecordSize = 22;

}  // namespace

std::string ZipEndRecord(size_t entries, size_t directorySize, size_t directoryOffset) {
    std::string record = "PK\x05\x06" + std::string(4, '\0');
    for (int copy = 0; copy < 2; ++copy) kwb::AppendLittleEndian<uint16_t>(record, static_cast<uint16_t>(entries));
    kwb::AppendLittleEndian<uint32_t>(record, static_cast<uint32_t>(directorySize));
    kwb::AppendLittleEndian<uint32_t>(record, static_cast<uint32_t>(directoryOffset));
    return record + std::string(2, '\0');
}

size_t ZipDirectoryOffset(const std::string& zip) {
    return kwb::ReadLittleEndian<uint32_t>(zip, zip.size() - kEndRecordSize + 16);
}

std::vector<std::string> ZipDirectoryRecords(const std::string& zip) {
    const size_t offset = ZipDirectoryOffset(zip);
    const std::string directory = zip.substr(offset, zip.size() - kEndRecordSize - offset);
    std::vector<std::string> records;
    for (size_t at = 0; at < directory.size();) {
        const size_t next = directory.find("PK\x01\x02", at + 1);
        records.push_back(directory.substr(at, next - at));
        at = next;
    }
    return records;
}

std::string WithZipDirectory(const std::string& zip, const std::vector<std::string>& records) {
    std::string directory;
    for (const std::string& record : records) directory += record;
    return zip + directory + ZipEndRecord(records.size(), directory.size(), zip.size());
}

std::string ZipWithShorterDirectories(size_t entries, size_t directories) {
    const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(entries, {"a", "MZ", false}));
    const std::vector<std::string> records = ZipDirectoryRecords(zip);
    const size_t directoryEnd = zip.size() - kEndRecordSize;
    std::string archive = zip;
    size_t offset = ZipDirectoryOffset(zip);
    for (size_t skipped = 1; skipped < directories; ++skipped) {
        offset += records[skipped - 1].size();
        archive += ZipEndRecord(records.size() - skipped, directoryEnd - offset, offset);
    }
    return archive;
}

}  // namespace test

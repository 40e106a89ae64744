#include "tests/support/zip_layouts.hpp"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "kwb/base/little_endian.hpp"
#include "standins/downloads/zip_builder.hpp"

namespace test {
namespace {

constexpr size_t kEndRecordSize = 22;

struct Member {
    std::string name;
    std::string data;
    uint16_t method = 0;  // stored
    uint32_t size = 0;    // uncompressed
    uint32_t crc = 0;
};

Member Stored(std::string name, std::string data) {
    const auto crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto size = static_cast<uint32_t>(data.size());
    return {.name = std::move(name), .data = std::move(data), .size = size, .crc = crc};
}

// The fields that a local header and a directory record share, from the version needed on.
std::string SharedFields(const Member& member, const std::string& extra) {
    std::string fields;
    kwb::AppendLittleEndian<uint16_t>(fields, 20);
    kwb::AppendLittleEndian<uint16_t>(fields, 0);
    kwb::AppendLittleEndian<uint16_t>(fields, member.method);
    kwb::AppendLittleEndian<uint32_t>(fields, 0x21);  // 1980-01-01, midnight
    kwb::AppendLittleEndian<uint32_t>(fields, member.crc);
    kwb::AppendLittleEndian<uint32_t>(fields, static_cast<uint32_t>(member.data.size()));
    kwb::AppendLittleEndian<uint32_t>(fields, member.size);
    kwb::AppendLittleEndian<uint16_t>(fields, static_cast<uint16_t>(member.name.size()));
    kwb::AppendLittleEndian<uint16_t>(fields, static_cast<uint16_t>(extra.size()));
    return fields;
}

std::string LocalHeader(const Member& member, const std::string& extra = "") {
    return "PK\x03\x04" + SharedFields(member, extra) + member.name + extra + member.data;
}

std::string DirectoryRecord(const Member& member, size_t offset, const std::string& extra = "") {
    std::string record = "PK\x01\x02";
    kwb::AppendLittleEndian<uint16_t>(record, 20);
    record += SharedFields(member, extra) + std::string(6, '\0');
    kwb::AppendLittleEndian<uint32_t>(record, 0);
    kwb::AppendLittleEndian<uint32_t>(record, static_cast<uint32_t>(offset));
    return record + member.name + extra;
}

// Empty extra fields, each of another id when `distinct`.
std::string EmptyExtraFields(size_t count, bool distinct) {
    std::string fields;
    for (size_t i = 0; i < count; ++i) {
        kwb::AppendLittleEndian<uint16_t>(fields, static_cast<uint16_t>(distinct ? 0x1000 + i : 0xcafe));
        kwb::AppendLittleEndian<uint16_t>(fields, 0);
    }
    return fields;
}

std::string DirectoryOf(const std::string& record, size_t entries, size_t offset) {
    std::string directory;
    for (size_t i = 0; i < entries; ++i) directory += record;
    return directory + ZipEndRecord(entries, directory.size(), offset);
}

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

std::string ZipWeighingExtraFields(size_t entries, size_t fields) {
    const Member member = Stored("a.exe", "MZ");
    const std::string extra = EmptyExtraFields(fields, true);
    std::string zip = LocalHeader(member, extra);
    const std::string record = DirectoryRecord(member, 0, EmptyExtraFields(1, false));
    zip += DirectoryOf(record, entries, zip.size());
    return zip + DirectoryOf(record, entries, zip.size());
}

std::string ZipOfDirectoryExtraFields(size_t entries, size_t fields) {
    const Member member = Stored("a.exe", "MZ");
    const std::string zip = LocalHeader(member);
    return zip + DirectoryOf(DirectoryRecord(member, 0, EmptyExtraFields(fields, false)), entries, zip.size());
}

std::string ZipOfOverlappingLocalHeaders(size_t headers, size_t fields) {
    // Each header's block starts with a field that holds the headers behind it.
    constexpr size_t kHeaderSize = 30 + 4;
    std::string zip, directory;
    for (size_t index = 0; index < headers; ++index) {
        const size_t jump = (headers - 1 - index) * kHeaderSize;
        directory += "PK\x01\x02" + std::string(38, '\0');
        kwb::AppendLittleEndian<uint32_t>(directory, static_cast<uint32_t>(zip.size()));
        zip += "PK\x03\x04" + std::string(22, '\0');
        kwb::AppendLittleEndian<uint16_t>(zip, 0);
        kwb::AppendLittleEndian<uint16_t>(zip, static_cast<uint16_t>(4 + jump + 4 * fields));
        kwb::AppendLittleEndian<uint16_t>(zip, 0xcafe);
        kwb::AppendLittleEndian<uint16_t>(zip, static_cast<uint16_t>(jump));
    }
    zip += EmptyExtraFields(fields, false);
    for (int copy = 0; copy < 2; ++copy) zip += directory + ZipEndRecord(headers, directory.size(), zip.size());
    return zip;
}

std::string ZipOfDirectoriesReadPastTheirEnd(size_t entries, size_t overruns, const std::string& data) {
    std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(entries, {"a.txt", data, false}));
    const size_t offset = ZipDirectoryOffset(zip);
    const size_t size = zip.size() - kEndRecordSize - offset;
    const size_t first = ZipDirectoryRecords(zip)[0].size();
    zip += ZipEndRecord(entries - 1, size - first, offset + first);
    for (size_t i = 0; i < overruns; ++i) zip += ZipEndRecord(1, 45, offset);
    return zip;
}

std::string ZipOfDirectoriesOverARefusedHeader(size_t directories, size_t fields) {
    const Member member = Stored("a.exe", "MZ");
    std::string zip = LocalHeader(member, EmptyExtraFields(fields, false) + "xxx");
    const std::string record = DirectoryRecord(member, 0);
    std::string ends;
    for (size_t i = 0; i < directories; ++i) {
        ends += ZipEndRecord(1, record.size(), zip.size());
        zip += record;
    }
    return zip + ends;
}

std::string ZipSharingOneStream(size_t entries, size_t blocks) {
    std::string stream;
    for (size_t i = 0; i < blocks; ++i) stream += std::string("\0\0\0\xff\xff", 5);
    stream += std::string("\x01\0\0\xff\xff", 5);
    const Member member{.name = "a.exe", .data = stream, .method = 8};
    const std::string zip = LocalHeader(member);
    return zip + DirectoryOf(DirectoryRecord(member, 0), entries, zip.size());
}

std::string ZipOfNamesSharingAHash(size_t bits, const std::string& start) {
    // Under a hash that multiplies by 33 and adds each byte, these two pairs come out alike.
    const std::string pairs[] = {"Ez", "FY"};
    std::vector<standin::ZipEntry> entries;
    for (size_t index = 0; index < size_t{1} << bits; ++index) {
        std::string name = start;
        for (size_t bit = 0; bit < bits; ++bit) name += pairs[index >> bit & 1];
        entries.push_back({name, "MZ", false});
    }
    return standin::MakeZip(entries);
}

std::string ZipOfMiscountingEndRecords(size_t records) {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello", false}, {"evil.exe", "MZ evil", false}});
    const size_t offset = ZipDirectoryOffset(zip);
    const size_t size = zip.size() - kEndRecordSize - offset;
    std::string archive = zip;
    for (size_t i = 0; i < records; ++i) archive += ZipEndRecord(1, size, offset);
    return archive;
}

std::string ZipOfEntriesTakingTurns(size_t entries, size_t gap) {
    const Member members[] = {Stored("a.exe", "MZ"), Stored("gap.txt", std::string(gap, 'x')), Stored("b.exe", "MZ")};
    std::string zip;
    size_t offsets[3];
    for (size_t i = 0; i < 3; ++i) {
        offsets[i] = zip.size();
        zip += LocalHeader(members[i]);
    }
    std::string directory;
    for (size_t i = 0; i < entries; ++i)
        directory += DirectoryRecord(members[(1 - i % 2) * 2], offsets[(1 - i % 2) * 2]);
    directory += DirectoryRecord(members[1], offsets[1]);
    return zip + directory + ZipEndRecord(entries + 1, directory.size(), zip.size());
}

std::string ZipOfFoldersTakingTurns(size_t entries, size_t headers, size_t gap, size_t stride) {
    std::vector<Member> folders;
    std::vector<size_t> offsets;
    std::string zip;
    std::string files;
    for (size_t i = 0; i < headers; ++i) {
        folders.push_back(Stored("d" + std::to_string(i) + "/", ""));
        offsets.push_back(zip.size());
        zip += LocalHeader(folders.back());
        if (i + 1 == headers) break;
        const Member file = Stored("f" + std::to_string(i), std::string(gap, 'x'));
        files += DirectoryRecord(file, zip.size());
        zip += LocalHeader(file);
    }
    std::string directory;
    for (size_t i = 0; i < entries; ++i)
        directory += DirectoryRecord(folders[i * stride % headers], offsets[i * stride % headers]);
    directory += files;
    return zip + directory + ZipEndRecord(entries + headers - 1, directory.size(), zip.size());
}

std::string ZipOfShuffledEntries(size_t entries, const std::string& data) {
    const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(entries, {"a.txt", data, false}));
    std::vector<std::string> records = ZipDirectoryRecords(zip);
    // Each step goes far from the last: the first half and the second take turns, the second backwards.
    std::vector<std::string> shuffled;
    for (size_t i = 0; i < records.size(); ++i) {
        shuffled.push_back(i % 2 == 0 ? records[i / 2] : records[records.size() - 1 - i / 2]);
    }
    return WithZipDirectory(zip.substr(0, ZipDirectoryOffset(zip)), shuffled);
}

std::string ZipOfEntriesInRandomOrder(size_t entries, const std::string& name, const std::string& data, uint32_t seed) {
    const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(entries, {name, data, false}));
    std::vector<std::string> records = ZipDirectoryRecords(zip);
    std::shuffle(records.begin(), records.end(), std::mt19937(seed));
    return WithZipDirectory(zip.substr(0, ZipDirectoryOffset(zip)), records);
}

std::string ZipOfEmptyRecords(size_t entries) {
    const Member member = Stored("a", "");
    const std::string zip = LocalHeader(member);
    return zip + DirectoryOf(DirectoryRecord(member, 0), entries, zip.size());
}

std::string ZipOfBzip2Entries(const std::vector<std::pair<std::string, std::string>>& entries,
                              std::optional<size_t> spoilt) {
    std::string zip;
    std::string directory;
    for (const auto& [name, content] : entries) {
        std::string compressed(content.size() + content.size() / 100 + 600, '\0');
        auto size = static_cast<unsigned int>(compressed.size());
        if (BZ2_bzBuffToBuffCompress(compressed.data(), &size, const_cast<char*>(content.data()),
                                     static_cast<unsigned int>(content.size()), 9, 0, 0) != BZ_OK) {
            throw std::runtime_error("bzip2 cannot compress");
        }
        compressed.resize(size);
        if (spoilt) compressed.at(*spoilt) = static_cast<char>(~compressed.at(*spoilt));
        Member member = Stored(name, content);
        member.data = std::move(compressed);
        member.method = 12;
        directory += DirectoryRecord(member, zip.size());
        zip += LocalHeader(member);
    }
    return zip + directory + ZipEndRecord(entries.size(), directory.size(), zip.size());
}

std::string ZipOfDamagedBzip2Blocks(size_t entries) {
    // A block holds up to 899,981 symbols, and 26 letters over and over give no runs to shorten it.
    std::string content;
    for (size_t i = 0; i < 899'981; ++i) content += static_cast<char>('a' + i % 26);
    const std::string one = ZipOfBzip2Entries({{"a.exe", content}});
    Member member = Stored("a.exe", "");
    member.data = one.substr(30 + 5, kwb::ReadLittleEndian<uint32_t>(one, 18));
    member.method = 12;
    member.size = static_cast<uint32_t>(content.size());
    member.crc = kwb::ReadLittleEndian<uint32_t>(one, 14);
    // The block's start pointer, 24 bits behind its header, magic, checksum and one bit, is set to 900,000.
    constexpr size_t kStartBit = 113;
    for (size_t bit = 0; bit < 24; ++bit) {
        const bool set = (900'000 >> (23 - bit)) & 1;
        const size_t at = kStartBit + bit;
        const char mask = static_cast<char>(0x80 >> (at % 8));
        member.data[at / 8] = static_cast<char>(set ? member.data[at / 8] | mask : member.data[at / 8] & ~mask);
    }
    std::string zip;
    std::string directory;
    for (size_t i = 0; i < entries; ++i) {
        directory += DirectoryRecord(member, zip.size());
        zip += LocalHeader(member);
    }
    return zip + directory + ZipEndRecord(entries, directory.size(), zip.size());
}

}  // namespace test

#include "kwb/archive/zip_directory.hpp"

#include <algorithm>

#include "kwb/archive/zip_names.hpp"
#include "kwb/base/little_endian.hpp"

namespace kwb {
namespace {

constexpr std::string_view kEntrySignature = "PK\x01\x02";
constexpr std::string_view kLocalSignature = "PK\x03\x04";
constexpr size_t kEntrySize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint64_t kInfoZipEntryWrap = 0x10000;

// Where a directory entry holds its fields.
constexpr size_t kFlagsAt = 8;
constexpr size_t kMethodAt = 10;
constexpr size_t kCompressedSizeAt = 20;
constexpr size_t kSizeAt = 24;
constexpr size_t kNameSizeAt = 28;
constexpr size_t kExtraSizeAt = 30;
constexpr size_t kCommentSizeAt = 32;
constexpr size_t kDiskAt = 34;
constexpr size_t kLocalOffsetAt = 42;
// And a local header.
constexpr size_t kLocalNameSizeAt = 26;
constexpr size_t kLocalExtraSizeAt = 28;

constexpr uint16_t kUtf8Flag = 1 << 11;
constexpr uint16_t kZip64Field = 0x0001;
constexpr uint16_t kAesField = 0x9901;
constexpr uint16_t kAesMethod = 99;
constexpr uint32_t kUnknown32 = 0xffffffff;

// libzip takes the real sizes, offset and disk from the zip64 field when the record's own say 0xffffffff (0xffff for
// the disk). It allows a field longer than it needs only when that repeats the values it took.
bool ApplyZip64Field(std::string_view record, std::string_view extra, ZipDirectoryEntry& entry) {
    uint64_t size = ReadLittleEndian<uint32_t>(record, kSizeAt);
    uint64_t disk = ReadLittleEndian<uint16_t>(record, kDiskAt);
    if (size != kUnknown32 && entry.compressedSize != kUnknown32 && entry.localOffset != kUnknown32) return true;
    const std::optional<std::string_view> field = FindExtraField(extra, kZip64Field);
    if (!field) return false;
    size_t at = 0;
    const auto take = [&](uint64_t& value, size_t width) {
        if (at + width > field->size()) return false;
        value = width == 8 ? ReadLittleEndian<uint64_t>(*field, at) : ReadLittleEndian<uint32_t>(*field, at);
        at += width;
        return true;
    };
    if (size == kUnknown32 && !take(size, 8)) return false;
    if (entry.compressedSize == kUnknown32 && !take(entry.compressedSize, 8)) return false;
    if (entry.localOffset == kUnknown32 && !take(entry.localOffset, 8)) return false;
    // A field of 24 bytes has no room for the disk; libzip then takes disk 0 and checks the rest as a longer field.
    if (disk == 0xffff && !take(disk, 4)) disk = 0;
    if (at == field->size()) return true;
    if (field->size() != 24 && field->size() != 28) return false;
    return ReadLittleEndian<uint64_t>(*field, 0) == size &&
           ReadLittleEndian<uint64_t>(*field, 8) == entry.compressedSize &&
           ReadLittleEndian<uint64_t>(*field, 16) == entry.localOffset &&
           (field->size() == 24 || ReadLittleEndian<uint32_t>(*field, 24) == disk);
}

// An entry encrypted with AES must say how in a field of seven bytes: a version of 1 or 2, the vendor "AE", a key
// length of 1 to 3, and the method that compressed it.
bool IsAesField(std::string_view extra) {
    const std::optional<std::string_view> field = FindExtraField(extra, kAesField);
    if (!field || field->size() != 7) return false;
    const uint16_t version = ReadLittleEndian<uint16_t>(*field, 0);
    const auto keyLength = static_cast<uint8_t>((*field)[4]);
    return (version == 1 || version == 2) && field->substr(2, 2) == "AE" && keyLength >= 1 && keyLength <= 3;
}

// Reads the entry at the start of `bytes`, or returns 0 where libzip refuses it.
size_t ReadEntry(std::string_view bytes, ZipDirectoryEntry& entry) {
    if (bytes.size() < kEntrySize || !bytes.starts_with(kEntrySignature)) return 0;
    const size_t nameSize = ReadLittleEndian<uint16_t>(bytes, kNameSizeAt);
    const size_t extraSize = ReadLittleEndian<uint16_t>(bytes, kExtraSizeAt);
    const size_t commentSize = ReadLittleEndian<uint16_t>(bytes, kCommentSizeAt);
    const size_t size = kEntrySize + nameSize + extraSize + commentSize;
    if (bytes.size() < size) return 0;

    entry.flags = ReadLittleEndian<uint16_t>(bytes, kFlagsAt);
    entry.name = bytes.substr(kEntrySize, nameSize);
    entry.extraFields = bytes.substr(kEntrySize + nameSize, extraSize);
    const std::string_view comment = bytes.substr(kEntrySize + nameSize + extraSize, commentSize);
    if ((entry.flags & kUtf8Flag) && (!IsZipUtf8(ZipNameAsRead(entry.name)) || !IsZipUtf8(comment))) return 0;
    const std::optional<uint32_t> fields = CountExtraFields(entry.extraFields);
    if (!fields) return 0;
    entry.extraFieldCount = *fields;

    entry.compressedSize = ReadLittleEndian<uint32_t>(bytes, kCompressedSizeAt);
    entry.localOffset = ReadLittleEndian<uint32_t>(bytes, kLocalOffsetAt);
    if (!ApplyZip64Field(bytes, entry.extraFields, entry) || entry.localOffset > INT64_MAX) return 0;
    if (ReadLittleEndian<uint16_t>(bytes, kMethodAt) == kAesMethod && !IsAesField(entry.extraFields)) return 0;
    return size;
}

}  // namespace

namespace {

// The fields that libzip makes a node of before it takes or refuses a block.
struct ExtraFieldParse {
    uint32_t fields = 0;
    bool taken = false;
};

ExtraFieldParse ParseExtraFields(std::string_view block) {
    ExtraFieldParse parse;
    size_t at = 0;
    for (; block.size() - at >= 4; ++parse.fields) {
        const size_t size = ReadLittleEndian<uint16_t>(block, at + 2);
        if (block.size() - at - 4 < size) return parse;
        at += 4 + size;
    }
    parse.taken = block.substr(at).find_first_not_of('\0') == std::string_view::npos;
    return parse;
}

}  // namespace

std::optional<uint32_t> CountExtraFields(std::string_view block) {
    const ExtraFieldParse parse = ParseExtraFields(block);
    if (!parse.taken) return std::nullopt;
    return parse.fields;
}

std::optional<std::string_view> FindExtraField(std::string_view block, uint16_t id) {
    for (size_t at = 0; block.size() - at >= 4;) {
        const size_t size = ReadLittleEndian<uint16_t>(block, at + 2);
        if (block.size() - at - 4 < size) break;
        if (ReadLittleEndian<uint16_t>(block, at) == id) return block.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

// libzip reads a directory that lies in the tail that it searched from there, and one before it from the file, where an
// entry may run past the directory's end. Its count of the bytes left then wraps, and it reads on, entry after entry,
// until one fails, only to refuse the directory at the end.
ZipDirectoryReading ReadZipDirectory(std::string_view archive, const ZipDirectorySpan& directory) {
    ZipDirectoryReading reading;
    if (directory.offset > archive.size() || directory.size > archive.size() - directory.offset) return reading;
    const bool fromFile = directory.offset < archive.size() - std::min(archive.size(), kZipTailSize);
    const std::string_view bytes = archive.substr(directory.offset, fromFile ? archive.npos : directory.size);
    uint64_t left = directory.size;
    uint64_t counted = directory.entries;
    while (left > 0) {
        if (reading.entries.size() == counted) {
            // A record that cannot count them all may count 65,536 entries fewer.
            if (directory.zip64 || left < kEntrySize) break;
            counted += kInfoZipEntryWrap;
        }
        ZipDirectoryEntry entry;
        const size_t size = ReadEntry(bytes.substr(reading.bytesRead), entry);
        if (size == 0) return reading;
        reading.entries.push_back(entry);
        reading.bytesRead += size;
        left -= size;
    }
    reading.whole = left == 0 && reading.entries.size() == counted;
    return reading;
}

std::optional<ZipLocalHeader> ReadLocalHeader(std::string_view archive, uint64_t offset) {
    if (offset > archive.size() || archive.size() - offset < kLocalSize) return std::nullopt;
    const std::string_view header = archive.substr(offset);
    if (!header.starts_with(kLocalSignature)) return std::nullopt;
    const size_t nameSize = ReadLittleEndian<uint16_t>(header, kLocalNameSizeAt);
    const size_t extraSize = ReadLittleEndian<uint16_t>(header, kLocalExtraSizeAt);
    if (header.size() < kLocalSize + nameSize + extraSize) return std::nullopt;
    const ExtraFieldParse parse = ParseExtraFields(header.substr(kLocalSize + nameSize, extraSize));
    return ZipLocalHeader{
        .size = kLocalSize + nameSize + extraSize, .extraFieldCount = parse.fields, .refused = !parse.taken};
}

}  // namespace kwb

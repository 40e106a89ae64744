#include "kwb/archive/zip_reader.hpp"

#include <gmock/gmock.h>
#include <malloc.h>
#include <zip.h>

#include "kwb/archive/zip_directory.hpp"
#include "kwb/archive/zip_end_records.hpp"
#include "kwb/archive/zip_extractor.hpp"
#include "kwb/archive/zip_names.hpp"
#include "kwb/archive/zip_open_cost.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/little_endian.hpp"
#include "kwb/io/file_system.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/zip_layouts.hpp"

namespace kwb {
namespace {

// The file that a reader reads, opened before it and closed after it.
struct HeldFile {
    const CHandle file;
};

// A reader of the file at `path`, which holds it open as the extractor holds its spool.
class OpenedZip : private HeldFile, public ZipReader {
public:
    explicit OpenedZip(const std::string& path) : HeldFile{OpenRegularFile(path)}, ZipReader(file.Get()) {}
};

std::unique_ptr<OpenedZip> OpenZip(const std::string& path) { return std::make_unique<OpenedZip>(path); }

// What libzip's own open lists of the same file, or nothing when it refuses it.
std::optional<std::vector<std::string>> LibzipLists(const std::string& path) {
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (!archive) return std::nullopt;
    std::vector<std::string> names;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(index), 0));
    }
    zip_discard(archive);
    return names;
}

TEST(ZipReader, SaysWhyAFileDoesNotOpen) {
    const test::TempFolder folder;
    const CHandle text = OpenRegularFile(folder.Write("text.zip", "just some text, and enough of it"));
    const CHandle empty = OpenRegularFile(folder.Write("empty.zip", ""));
    const std::pair<int, const char*> cases[] = {
        {-1, "file could not be opened (Bad file descriptor)"},
        {text.Get(), "file is no zip archive"},
        {empty.Get(), "file is no zip archive"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { ZipReader reader(c.first); },
                    testing::ThrowsMessage<KWBExcep>(std::string("cannot open the archive: ") + c.second));
    }
}

TEST(ZipReader, LeavesAnEmptyArchiveWhereItIs) {
    const test::TempFolder folder;
    EXPECT_TRUE(OpenZip(folder.Write("empty.zip", standin::MakeZip({})))->ListEntries().empty());
    EXPECT_EQ(folder.Files().size(), 1u);
}

// The 22 bytes that close an archive without a comment.
std::string EndRecordOf(const std::string& zip) { return zip.substr(zip.size() - 22); }

// The same archive, with its directory named by a zip64 record.
std::string AsZip64(const std::string& zip, int endRecords) {
    const std::string end = EndRecordOf(zip);
    std::string result = zip.substr(0, zip.size() - end.size());
    std::string locator = "PK\x06\x07" + std::string(4, '\0');
    AppendLittleEndian<uint64_t>(locator, result.size());
    AppendLittleEndian<uint32_t>(locator, 1);

    result += "PK\x06\x06";
    AppendLittleEndian<uint64_t>(result, 44);
    result.append(12, '\0');
    for (const size_t field : {8, 10}) AppendLittleEndian<uint64_t>(result, ReadLittleEndian<uint16_t>(end, field));
    for (const size_t field : {12, 16}) AppendLittleEndian<uint64_t>(result, ReadLittleEndian<uint32_t>(end, field));
    while (endRecords-- > 0) result += locator + end.substr(0, 8) + std::string(12, '\xff') + end.substr(20);
    return result;
}

TEST(ZipReader, FindsItsDirectoryAmongManyEndRecords) {
    const std::string inner = standin::MakeZip({{"a", "1"}});
    const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(2000, {"inner.zip", inner, false}));
    const std::string small = standin::MakeZip({{"big", std::string(70000, 'x'), false}, {"inner.zip", inner, false}});
    // Weighing each of these against the others would take minutes.
    std::string repeated = zip;
    for (int i = 0; i < 2900; ++i) repeated += EndRecordOf(zip);

    const std::pair<std::string, size_t> cases[] = {
        {small, 2}, {small + inner, 2}, {AsZip64(small, 1) + inner, 2}, {repeated, 2000}, {AsZip64(zip, 1500), 2000}};
    // Copies of one record name one directory, so there is nothing to weigh.
    EXPECT_EQ(SurveyEndRecords(repeated).read.size(), 1u);
    const test::TempFolder folder;
    for (const auto& [bytes, entries] : cases) {
        const auto reader = OpenZip(folder.Write("test.zip", bytes));
        ASSERT_EQ(reader->ListEntries().size(), entries);
        std::string content(inner.size(), '\0');
        reader->OpenContainedFile(entries - 1).Read(content);
        EXPECT_EQ(content, inner);
    }
}

// libzip refuses these copies of an end record before it reads their directory, so they are kept from it, and only
// the directory of the record that it takes is read.
TEST(SurveyEndRecords, KeepsFromLibzipTheRecordsThatItRefusesUnread) {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello", false}, {"evil.exe", "MZ evil", false}});
    const auto changed = [](std::string bytes, size_t fromEnd, char value) {
        bytes[bytes.size() - fromEnd] = value;
        return bytes;
    };
    const std::string zip64 = AsZip64(zip, 2);
    const std::string cases[] = {
        zip + changed(EndRecordOf(zip), 22 - 4, '\1'),  // the record's own disk
        zip + changed(EndRecordOf(zip), 22 - 6, '\1'),  // the disk of its directory
        zip + changed(EndRecordOf(zip), 22 - 8, '\3'),  // entries on this disk apart from all of them
        changed(zip64, 42 - 4, '\1'),                   // the disks that a zip64 locator counts
        changed(zip64, 42 - 6, '\1'),                   // the disk of the zip64 record
    };
    for (const std::string& bytes : cases) {
        const EndRecordSurvey survey = SurveyEndRecords(bytes);
        EXPECT_EQ(survey.needless.size(), 1u);
        EXPECT_EQ(survey.read.size(), 1u);
    }
}

std::vector<std::string> ListedIn(const std::string& zip) {
    const test::TempFolder folder;
    return OpenZip(folder.Write("test.zip", zip))->ListEntries();
}

// The directory record of an archive's only entry, for that entry put at `offset` of another archive.
std::string RecordMovedTo(const std::string& zip, size_t offset) {
    std::string record = test::ZipDirectoryRecords(zip)[0], field;
    AppendLittleEndian<uint32_t>(field, static_cast<uint32_t>(offset));
    return record.replace(42, 4, field);
}

TEST(ZipReader, TakesTheDirectoryThatCoversMostOfTheArchive) {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello"}, {"evil.exe", "MZ evil"}});
    const std::vector<std::string> records = test::ZipDirectoryRecords(zip);
    // An entry added behind the archive, and a directory that lists it with the others.
    const std::string added = standin::MakeZip({{"new.txt", "new"}});
    const std::string addedRecord = RecordMovedTo(added, zip.size());
    // In the comment of a directory record, an end record that libzip refuses: it counts an entry in an empty
    // directory.
    std::string commented = records[1];
    commented.replace(32, 2, std::string("\x16\0", 2)).append("PK\x05\x06\0\0\0\0\x01\0\x01\0", 12).append(10, '\0');

    const struct {
        std::string archive;
        std::vector<std::string> names;
    } cases[] = {
        {test::WithZipDirectory(zip, {records[0]}), {"readme.txt", "evil.exe"}},
        {test::WithZipDirectory(zip, {records[1]}), {"readme.txt", "evil.exe"}},
        {test::WithZipDirectory(zip + added.substr(0, test::ZipDirectoryOffset(added)),
                                {records[0], records[1], addedRecord}),
         {"readme.txt", "evil.exe", "new.txt"}},
        {test::WithZipDirectory(zip, {records[0], commented}), {"readme.txt", "evil.exe"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ListedIn(c.archive), c.names);
}

// Records that libzip refuses at once, and directories that it weighs in no time, leave the archive as it lists it.
TEST(ZipReader, ListsWhatLibzipListsBesideEndRecordsThatItRefuses) {
    std::vector<standin::ZipEntry> files(130, {"a.txt", "text", false});
    files.push_back({"evil.exe", "MZ evil", false});
    const std::string zip = standin::MakeZip(files);
    const auto withEnd = [&](const std::string& archive, size_t field, char value) {
        std::string end = EndRecordOf(archive);
        end[field] = value;
        return archive + end;
    };
    std::string commented = test::ZipDirectoryRecords(standin::MakeZip({{"evil.exe", "MZ evil", false}}))[0];
    commented.replace(32, 2, std::string("\xe0\x2e", 2)).append(12'000, 'c');
    const std::string withComment =
        test::WithZipDirectory(standin::MakeZip({{"evil.exe", "MZ evil", false}}).substr(0, 30 + 8 + 7), {commented});

    std::vector<standin::ZipEntry> many(1000, {"a.txt", "text", false});
    many.push_back({"evil.exe", "MZ evil", false});
    const std::string large = standin::MakeZip(many);
    const std::string note = standin::MakeZip({{"note.txt", "note", false}});
    const std::string zipBehindAZip = test::WithZipDirectory(large + note.substr(0, test::ZipDirectoryOffset(note)),
                                                             {RecordMovedTo(note, large.size())});

    const std::pair<std::string, size_t> cases[] = {
        {withEnd(zip, 4, '\1'), 131},        // the record's own disk
        {withEnd(zip, 6, '\1'), 131},        // the disk of its directory
        {withEnd(zip, 8, '\x82'), 131},      // entries on this disk apart from all of them
        {withEnd(withComment, 4, '\1'), 1},  // one entry with a long comment
        {test::WithZipDirectory(zip, test::ZipDirectoryRecords(zip)), 131},       // a second whole directory
        {test::WithZipDirectory(large, test::ZipDirectoryRecords(large)), 1001},  // the same, of 1,001 entries
        {zipBehindAZip, 1001},  // a zip behind another, its offsets moved to where it lies
    };
    const test::TempFolder folder;
    for (const auto& [bytes, entries] : cases) {
        const std::string path = folder.Write("test.zip", bytes);
        const std::vector<std::string> listed = OpenZip(path)->ListEntries();
        EXPECT_EQ(listed.size(), entries);
        EXPECT_EQ(listed.back(), "evil.exe");
        EXPECT_EQ(LibzipLists(path), listed);
    }
}

// The same archive with its first end record naming a directory on another disk, which libzip refuses unread.
std::string WithFirstEndRecordOnDisk1(std::string zip) {
    zip[zip.find("PK\x05\x06") + 4] = '\1';
    return zip;
}

// The same archive with an extra field in its last directory record that runs past its block.
std::string WithLastDirectoryDamaged(std::string zip) {
    const size_t record = zip.rfind("PK\x01\x02");
    const size_t extraAt = record + 46 + ReadLittleEndian<uint16_t>(zip, record + 28);
    zip[extraAt + 2] = '\x7f';
    return zip;
}

// A zip64 record and its locator.
std::string Zip64EndRecord(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset) {
    std::string record = "PK\x06\x06";
    AppendLittleEndian<uint64_t>(record, 44);
    record.append(12, '\0');
    for (const uint64_t value : {entries, entries, directorySize, directoryOffset}) {
        AppendLittleEndian<uint64_t>(record, value);
    }
    return record;
}
std::string Zip64Locator(uint64_t zip64EndOffset) {
    std::string locator = "PK\x06\x07" + std::string(4, '\0');
    AppendLittleEndian<uint64_t>(locator, zip64EndOffset);
    AppendLittleEndian<uint32_t>(locator, 1);
    return locator;
}

// The same archive with its first directory, of one entry, named by a zip64 record that the comment of that entry
// holds, so that the directory runs over the record, which libzip refuses unread.
std::string WithFirstDirectoryOverItsZip64Record(const std::string& zip) {
    const size_t offset = zip.find("PK\x01\x02");
    const std::string record = test::ZipDirectoryRecords(zip.substr(0, zip.find("PK\x05\x06") + 22))[0];
    const size_t size = record.size() + 56 + 20;
    std::string commented = record;
    commented.replace(32, 2, std::string("\x4c\0", 2));
    commented += Zip64EndRecord(1, size, offset) + Zip64Locator(offset + record.size());
    return test::WithZipDirectory(zip.substr(0, offset) + commented + test::ZipEndRecord(1, size, offset), {record});
}

// Shapes that cost libzip seconds and hundreds of megabytes for a few kilobytes are refused before it opens them, and
// those below the bounds are listed as libzip lists them, holding no more memory than a few times their size.
TEST(ZipReader, RefusesArchivesThatCostFarMoreThanTheirSize) {
    ASSERT_EQ(kZipWeighingAllowance + kZipWeighingPerByte * 1000, 73'536u);
    ASSERT_EQ(kZipWeighingPerEntry, 512u);
    ASSERT_EQ(kZipWeighingPerListedEntry, 2048u);
    ASSERT_EQ(kZipExtraFieldAllowance + kZipExtraFieldsPerEntry, 1032u);
    ASSERT_EQ(kZipNameComparisonAllowance + kZipNameComparisonsPerEntry, 4100u);
    ASSERT_EQ(kZipDataReadAllowance + kZipDataReadsPerByte * 1000, 67'536u);
    const std::string kilobyte(1000, 'k');
    const struct {
        const char* shape;
        std::string zip;
        ZipOpenCost cost;
        size_t listed;
    } cases[] = {
        {"extra fields weighed", test::ZipWeighingExtraFields(8, 20), ZipOpenCost::Ordinary, 8},
        // Each entry read or checked costs libzip about a microsecond: 8,000 entries under five directories would take
        // it 100 ms where an ordinary zip as large takes 2. Four copies of 20 small files and two of 800 fit, five of
        // 20 do not, and neither would if an entry, an entry listed or the allowance counted twice or half as
        // much.
        {"shorter copies of a directory", test::ZipWithShorterDirectories(20, 4), ZipOpenCost::Ordinary, 20},
        {"shorter copies of a directory, five", test::ZipWithShorterDirectories(20, 5), ZipOpenCost::Weighing, 0},
        {"shorter copies of a large directory", test::ZipWithShorterDirectories(800, 2), ZipOpenCost::Ordinary, 800},
        {"shorter copies of a large directory, five", test::ZipWithShorterDirectories(8000, 5), ZipOpenCost::Weighing,
         0},
        {"extra fields weighed, quadratic", test::ZipWeighingExtraFields(1, 1000), ZipOpenCost::Weighing, 0},
        {"extra fields, one directory on another disk",
         WithFirstEndRecordOnDisk1(test::ZipWeighingExtraFields(1, 1000)), ZipOpenCost::Ordinary, 1},
        {"extra fields, one zip64 directory over its own record",
         WithFirstDirectoryOverItsZip64Record(test::ZipWeighingExtraFields(1, 1000)), ZipOpenCost::Ordinary, 1},
        {"extra fields, one directory that libzip reads but does not take",
         WithLastDirectoryDamaged(test::ZipWeighingExtraFields(1, 1100)), ZipOpenCost::Ordinary, 1},
        {"extra fields in the directory", test::ZipOfDirectoryExtraFields(1, 1000), ZipOpenCost::Ordinary, 1},
        {"directories read past their end", test::ZipOfDirectoriesReadPastTheirEnd(2000, 8, kilobyte),
         ZipOpenCost::Ordinary, 2000},
        {"directories read past their end, again and again", test::ZipOfDirectoriesReadPastTheirEnd(2000, 30, kilobyte),
         ZipOpenCost::Weighing, 0},
        {"directories of small files read past their end", test::ZipOfDirectoriesReadPastTheirEnd(2000, 1),
         ZipOpenCost::Weighing, 0},
        {"directories over a local header that libzip refuses", test::ZipOfDirectoriesOverARefusedHeader(20, 16'382),
         ZipOpenCost::Weighing, 0},
        {"local headers over one block of extra fields", test::ZipOfOverlappingLocalHeaders(1000, 7800),
         ZipOpenCost::Weighing, 0},
        {"extra fields in the directory, past the allowance", test::ZipOfDirectoryExtraFields(1, 1100),
         ZipOpenCost::ExtraFields, 0},
        {"entries sharing a stream", test::ZipSharingOneStream(100, 100), ZipOpenCost::Ordinary, 100},
        {"entries sharing a stream, read again", test::ZipSharingOneStream(100, 300), ZipOpenCost::DataReads, 0},
        {"names sharing a hash", test::ZipOfNamesSharingAHash(6), ZipOpenCost::Ordinary, 64},
        {"names sharing a hash, chained", test::ZipOfNamesSharingAHash(8), ZipOpenCost::NameComparisons, 0},
        {"names sharing a hash and a long start", test::ZipOfNamesSharingAHash(4, std::string(4096, 'p')),
         ZipOpenCost::NameComparisons, 0},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(WeighZipOpening(c.zip, SurveyEndRecords(c.zip)), c.cost);
        const std::string path = folder.Write("test.zip", c.zip);
        if (c.cost != ZipOpenCost::Ordinary) {
            EXPECT_THAT([&] { OpenZip(path); },
                        testing::ThrowsMessage<KWBExcep>("cannot open the archive: file has inconsistencies"));
            continue;
        }
        const size_t before = mallinfo2().uordblks;
        const auto reader = OpenZip(path);
        const size_t held = mallinfo2().uordblks - before;
        const std::vector<std::string> listed = reader->ListEntries();
        EXPECT_EQ(listed.size(), c.listed);
        EXPECT_EQ(LibzipLists(path), listed);
        EXPECT_LT(held, 8 * c.zip.size() + (256 << 10));
    }
}

// An archive of one entry whose directory record has these method, sizes, disk and offset fields, and this extra field.
std::string WithEntryFields(uint16_t method, bool unknownPlaces, const std::string& extra) {
    const std::string zip = standin::MakeZip({{"evil.exe", "MZ evil", false}});
    std::string record = test::ZipDirectoryRecords(zip)[0], field;
    AppendLittleEndian<uint16_t>(field, method);
    record.replace(10, 2, field);
    if (unknownPlaces) {
        for (const size_t at : {20, 24, 42}) record.replace(at, 4, "\xff\xff\xff\xff");
        record.replace(34, 2, "\xff\xff");
    }
    field.clear();
    AppendLittleEndian<uint16_t>(field, static_cast<uint16_t>(extra.size()));
    record.replace(30, 2, field).append(extra);
    return test::WithZipDirectory(zip.substr(0, test::ZipDirectoryOffset(zip)), {record});
}

std::string ExtraField(uint16_t id, const std::string& data) {
    std::string field;
    AppendLittleEndian<uint16_t>(field, id);
    AppendLittleEndian<uint16_t>(field, static_cast<uint16_t>(data.size()));
    return field + data;
}

// The real sizes and offset of that entry in a zip64 field, followed by this much of a disk number.
std::string Zip64Places(size_t diskBytes) {
    std::string data;
    for (const uint64_t value : {7, 7, 0}) AppendLittleEndian<uint64_t>(data, value);
    return ExtraField(0x0001, data + std::string(diskBytes, '\0'));
}

// Directories whose entries libzip reads, or refuses, only for what their extra fields say. What the bounds weigh must
// be the directories that libzip takes.
TEST(ReadZipDirectory, TakesTheEntriesThatLibzipTakes) {
    const struct {
        const char* shape;
        std::string zip;
    } cases[] = {
        {"zip64 field with the disk", WithEntryFields(0, true, Zip64Places(4))},
        {"zip64 field without room for the disk", WithEntryFields(0, true, Zip64Places(0))},
        {"zip64 field short of the disk", WithEntryFields(0, true, Zip64Places(2))},
        {"AES field", WithEntryFields(99, false, ExtraField(0x9901, std::string("\1\0AE\3\0\0", 7)))},
        {"AES field of another version",
         WithEntryFields(99, false, ExtraField(0x9901, std::string("\3\0AE\3\0\0", 7)))},
        {"AES field of another vendor", WithEntryFields(99, false, ExtraField(0x9901, std::string("\1\0AX\3\0\0", 7)))},
        {"AES field of another key length",
         WithEntryFields(99, false, ExtraField(0x9901, std::string("\1\0AE\4\0\0", 7)))},
        {"AES field too long", WithEntryFields(99, false, ExtraField(0x9901, std::string("\1\0AE\3\0\0\0", 8)))},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const EndRecordSurvey survey = SurveyEndRecords(c.zip);
        ASSERT_EQ(survey.read.size(), 1u);
        const std::optional<std::vector<std::string>> listed = LibzipLists(folder.Write("test.zip", c.zip));
        EXPECT_EQ(ReadZipDirectory(c.zip, survey.read[0]).whole, listed.has_value());
    }
}

// In the directory that libzip takes, a directory record whose comment length and disk number spell an end-record
// signature. Without its 'P' the comment would end 0x50 bytes sooner, on a record of readme.txt whose own comment holds
// the record of evil.exe.
std::string CommentLengthThatSpellsASignature() {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello", false}, {"evil.exe", "MZ evil", false}});
    std::vector<std::string> records = test::ZipDirectoryRecords(zip);
    std::string decoy = records[0];
    const size_t swallowed = 0x50 + records[1].size() - decoy.size();
    decoy.replace(32, 2, std::string{static_cast<char>(swallowed), static_cast<char>(swallowed >> 8)});
    std::string comment(0x4b50, 'c');
    comment.replace(0x4b00, decoy.size(), decoy);
    records[0].replace(32, 4, "PK\x05\x06").append(comment);
    return test::WithZipDirectory(zip.substr(0, test::ZipDirectoryOffset(zip)), records);
}

// Two directories to weigh, and in the local header of evil.exe an extra field length and a name that spell an
// end-record signature. Without its 'P' the extra field would end inside its record, and the directory of evil.exe,
// which covers more of the archive, would be weighed as inconsistent.
std::string ExtraLengthThatSpellsASignature() {
    const std::string name = std::string("\x05\x06", 2) + std::string(16, 'z') + ".exe";
    const std::string zip = standin::MakeZip({{name, "MZ evil", false}});
    std::string local = zip.substr(0, test::ZipDirectoryOffset(zip)), extra = "\xfe\xca";
    AppendLittleEndian<uint16_t>(extra, 0x4b50 - 4);
    extra.resize(0x4b50, 'e');
    local.replace(28, 2, "PK").insert(30 + name.size(), extra);
    const std::string evil = test::WithZipDirectory(local, test::ZipDirectoryRecords(zip));

    const std::string readme = standin::MakeZip({{"readme.txt", "hello", false}});
    return test::WithZipDirectory(evil + readme.substr(0, test::ZipDirectoryOffset(readme)),
                                  {RecordMovedTo(readme, evil.size())});
}

// Such records stay shown to libzip, which then lists what it would have listed, and count as directories to weigh.
TEST(ZipReader, ShowsLibzipTheEndRecordsThatCannotBeHidden) {
    // libzip reads a name without the UTF-8 flag as code page 437, where 5 and 6 are a club and a spade.
    EXPECT_EQ(ListedIn(ExtraLengthThatSpellsASignature()),
              std::vector<std::string>{"\u2663\u2660" + std::string(16, 'z') + ".exe"});

    const test::TempFolder folder;
    const std::string path = folder.Write("test.zip", CommentLengthThatSpellsASignature());
    const std::vector<std::string> listed = OpenZip(path)->ListEntries();
    EXPECT_EQ(listed, std::vector<std::string>({"readme.txt", "evil.exe"}));
    EXPECT_EQ(LibzipLists(path), listed);
}

// Names that libzip converts from code page 437, or takes as UTF-8 or ASCII, up to a NUL.
// A zip whose only entry also gives its name in a Unicode path field, with the checksum of the name it stands for.
std::string WithUnicodePath(const std::string& name, const std::string& path, uint32_t checksumOf) {
    const std::string zip = standin::MakeZip({{name, "MZ", false}});
    std::string field = "\x75\x70";
    AppendLittleEndian<uint16_t>(field, static_cast<uint16_t>(5 + path.size()));
    field += '\1';
    AppendLittleEndian<uint32_t>(field, checksumOf);
    std::string record = test::ZipDirectoryRecords(zip)[0];
    record.replace(30, 2, std::string{static_cast<char>(field.size() + path.size()), 0})
        .insert(46 + name.size(), field + path);
    return test::WithZipDirectory(zip.substr(0, test::ZipDirectoryOffset(zip)), {record});
}

// Names that libzip converts from code page 437, takes as UTF-8 or ASCII, or from a Unicode path field whose checksum
// fits, up to a NUL.
TEST(ZipTableName, NamesEntriesAsLibzipDoes) {
    std::string controls, high;
    for (int byte = 1; byte < 32; ++byte) controls += static_cast<char>(byte);
    for (int byte = 127; byte < 256; ++byte) high += static_cast<char>(byte);
    const std::string names[] = {"plain.txt",           controls, high, "d\xc3\xa9j\xc3\xa0 vu", "cut\xc3",
                                 std::string("a\0b", 3)};
    std::vector<standin::ZipEntry> entries;
    for (const std::string& name : names) entries.push_back({name, "MZ", false});
    const uint32_t checksum = 0x508da384;  // of "old.txt"
    const std::string zips[] = {
        standin::MakeZip(entries),
        WithUnicodePath("old.txt", "\xe6\x96\xb0.txt", checksum),
        WithUnicodePath("old.txt", std::string("n\0ew.txt", 7), checksum),
        WithUnicodePath("old.txt", "\xe6\x96\xb0.txt", checksum + 1),
    };
    const test::TempFolder folder;
    for (const std::string& zip : zips) {
        const EndRecordSurvey survey = SurveyEndRecords(zip);
        ASSERT_EQ(survey.read.size(), 1u);
        const ZipDirectoryReading directory = ReadZipDirectory(zip, survey.read[0]);
        ASSERT_TRUE(directory.whole);
        const std::optional<std::vector<std::string>> listed = LibzipLists(folder.Write("test.zip", zip));
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), directory.entries.size());
        for (size_t i = 0; i < listed->size(); ++i) EXPECT_EQ(ZipTableName(directory.entries[i]), (*listed)[i]) << i;
    }
}

TEST(ZipExtractor, TellsADamagedEntryFromACompleteOne) {
    std::string zip = standin::MakeZip({{"good", "intact", false}, {"bad", "broken", false}});
    zip[zip.find("broken")] = 'B';

    const test::TempFolder folder;
    KWBZipExtractor extractor({.directory = folder.Path()});
    ASSERT_TRUE(extractor.Open());
    extractor.Write(zip);
    const auto readToTheEnd = [&] {
        char buffer[4];
        for (size_t count = extractor.ReadFirst(buffer); count > 0;) count = extractor.Read(buffer);
        return !extractor.HasFailed();
    };

    EXPECT_EQ(extractor.FirstEntry(), "good");
    EXPECT_TRUE(readToTheEnd());
    EXPECT_EQ(extractor.NextEntry(), "bad");
    EXPECT_FALSE(readToTheEnd());
    EXPECT_EQ(extractor.NextEntry(), std::nullopt);
}

}  // namespace
}  // namespace kwb

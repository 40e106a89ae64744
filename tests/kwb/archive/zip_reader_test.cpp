#include "kwb/archive/zip_reader.hpp"

#include <gmock/gmock.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "kwb/archive/zip_extractor.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/little_endian.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/zip_layouts.hpp"

namespace kwb {
namespace {

using Names = std::vector<std::string>;

// What the engine's reader makes of an archive.
struct Reading {
    bool opened = false;
    Names names;
    std::vector<std::optional<std::string>> data;  // nothing for an entry whose data fails
    bool leftOut = false;
};

std::optional<std::string> DataOf(ZipReader& reader, const ZipDirectoryEntry& entry) {
    try {
        ZipEntryData data = reader.OpenEntry(entry);
        std::string content;
        char buffer[2048];
        for (size_t count = data.Read(buffer); count > 0; count = data.Read(buffer)) content.append(buffer, count);
        return content;
    } catch (const KWBExcep&) {
        return std::nullopt;
    }
}

Reading ReadWithEngine(const std::string& path, bool withData = true) {
    const CHandle file = OpenRegularFile(path);
    Reading reading;
    try {
        ZipReader reader(file.Get());
        reading.opened = true;
        while (const std::optional<ZipDirectoryEntry> entry = reader.NextEntry()) {
            reading.names.push_back(entry->name);
            if (withData) reading.data.push_back(DataOf(reader, *entry));
        }
        reading.leftOut = reader.LeavesSomethingOut();
    } catch (const KWBExcep&) {
    }
    return reading;
}

// What libzip's plain open lists of the same file, and the data of each entry; nothing when it refuses the file.
struct LibzipReading {
    Names names;
    std::vector<std::optional<std::string>> data;
};

std::optional<LibzipReading> ReadWithLibzip(const std::string& path, bool withData = true) {
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (!archive) return std::nullopt;
    LibzipReading reading;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        reading.names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(index), 0));
        if (!withData) continue;
        zip_file* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        std::optional<std::string> content;
        if (file) {
            content.emplace();
            char buffer[2048];
            zip_int64_t count;
            while ((count = zip_fread(file, buffer, sizeof buffer)) > 0) content->append(buffer, count);
            if (count < 0) content.reset();
            zip_fclose(file);
        }
        reading.data.push_back(std::move(content));
    }
    zip_discard(archive);
    return reading;
}

// Whether every name of `wanted`, each as often as it comes, is among `listed`.
bool ListsAll(const Names& listed, const Names& wanted) {
    std::map<std::string, int> count;
    for (const std::string& name : listed) ++count[name];
    for (const std::string& name : wanted) {
        if (--count[name] < 0) return false;
    }
    return true;
}

std::string Sample(const std::string& name) { return std::string(VORN_ZIP_SAMPLES) + "/" + name; }

// Archives as zip, jar and Python's zipfile write them: stored and deflated entries, folders, names that repeat or
// are not ASCII, comments, zip64, data descriptors, encryption, a stub before the archive.
const char* const kSamples[] = {
    "info-zip.zip",
    "info-zip-comments.zip",
    "info-zip-encrypted.zip",
    "info-zip-zip64.zip",
    "info-zip-streamed.zip",
    "info-zip-adjusted-stub.zip",
    "info-zip-bzip2.zip",
    "jdk.jar",
    "python.zip",
    "python-zip64.zip",
    "python-streamed.zip",
    "wheel.whl",
    "office.docx",
};

TEST(ZipReader, ListsAndReadsWhatLibzipDoesOfArchivesThatWritersMake) {
    for (const char* sample : kSamples) {
        SCOPED_TRACE(sample);
        const Reading engine = ReadWithEngine(Sample(sample));
        const std::optional<LibzipReading> libzip = ReadWithLibzip(Sample(sample));
        ASSERT_TRUE(libzip);
        ASSERT_FALSE(libzip->names.empty());
        EXPECT_TRUE(engine.opened);
        EXPECT_EQ(engine.names, libzip->names);
        EXPECT_FALSE(engine.leftOut);
        for (size_t i = 0; i < engine.data.size() && i < libzip->data.size(); ++i) {
            EXPECT_EQ(engine.data[i], libzip->data[i]) << engine.names[i];
        }
    }
}

// The directory record of an archive's only entry, for that entry put at `offset` of another archive.
std::string RecordMovedTo(const std::string& zip, size_t offset) {
    std::string record = test::ZipDirectoryRecords(zip)[0], field;
    AppendLittleEndian<uint32_t>(field, static_cast<uint32_t>(offset));
    return record.replace(42, 4, field);
}

// A zip whose only entry holds, stored, a zip of `inner`'s only entry with the offsets of where it lies: a reader
// that refuses the outer directory may take the inner one, whose end record lies in the tail too.
std::string ZipHoldingADirectoryInside(const std::string& inner, const std::string& outerName = "a.txt") {
    const size_t directory = test::ZipDirectoryOffset(inner);
    const size_t dataAt = 30 + outerName.size();
    const std::string record = RecordMovedTo(inner, dataAt);
    return standin::MakeZip(
        {{outerName, inner.substr(0, directory) + record + test::ZipEndRecord(1, record.size(), dataAt + directory),
          false}});
}

// The parts of an archive where its readers look for structure: the directory and the records behind it.
size_t DirectoryStart(const std::string& zip) {
    const size_t end = zip.rfind("PK\x05\x06");
    const size_t offset = ReadLittleEndian<uint32_t>(zip, end + 16);
    return offset < end ? offset : zip.rfind("PK\x01\x02", end);
}

// A random change of the kind that a hostile sender makes to an archive's directory and tail.
std::string Mutated(const std::string& zip, std::mt19937& random) {
    const size_t directory = std::min(DirectoryStart(zip), zip.size() - 1);
    const auto pick = [&](size_t from, size_t to) { return std::uniform_int_distribution<size_t>(from, to)(random); };
    const size_t end = zip.rfind("PK\x05\x06");
    std::string bytes = zip;
    switch (pick(0, 7)) {
        case 0:  // a byte of the directory or the tail
        case 1:
            bytes[pick(directory, bytes.size() - 1)] = static_cast<char>(pick(0, 255));
            break;
        case 2:  // a field of the end record
            bytes[pick(end, std::min(end + 21, bytes.size() - 1))] = static_cast<char>(pick(0, 255));
            break;
        case 3:  // copies of the end record, or of the directory and its record, behind it
            for (size_t copies = pick(1, 3); copies > 0; --copies) bytes += zip.substr(pick(0, 1) ? end : directory);
            break;
        case 4:  // bytes between the directory and its record, or behind the record
            bytes.insert(pick(0, 1) ? end : bytes.size(), std::string(pick(1, 40), static_cast<char>(pick(0, 255))));
            break;
        case 5:  // another archive behind it
            bytes += standin::MakeZip({{"behind.exe", "MZ behind", pick(0, 1) == 1}});
            break;
        case 6:  // the archive behind another
            bytes = standin::MakeZip({{"before.exe", "MZ before", false}}) + bytes;
            break;
        default:  // the tail cut short
            bytes.resize(pick(directory, bytes.size() - 1));
            break;
    }
    return bytes;
}

// Wherever libzip would list an entry that the reader does not, the reader says that it leaves something out.
TEST(ZipReader, ListsAllThatLibzipListsOfMutatedArchivesOrSaysItLeavesSomethingOut) {
    const test::TempFolder folder;
    std::mt19937 random(20261229);
    size_t compared = 0;
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const char* sample : kSamples) seeds.emplace_back(sample, ReadWholeFile(Sample(sample), 1 << 20));
    seeds.emplace_back("a directory inside", ZipHoldingADirectoryInside(standin::MakeZip({{"evil.exe", "MZ", false}})));
    for (const auto& [sample, zip] : seeds) {
        for (int round = 0; round < 300; ++round) {
            const std::string bytes = Mutated(zip, random);
            const std::string path = folder.Write("mutated.zip", bytes);
            const std::optional<LibzipReading> libzip = ReadWithLibzip(path, false);
            const Reading engine = ReadWithEngine(path);
            if (!libzip || engine.leftOut) continue;
            ++compared;
            EXPECT_TRUE(ListsAll(engine.names, libzip->names))
                << sample << " round " << round << ": libzip lists " << testing::PrintToString(libzip->names)
                << ", the reader " << testing::PrintToString(engine.names);
        }
    }
    EXPECT_GT(compared, 1000u);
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

TEST(ZipReader, ListsNothingOfAnEmptyArchive) {
    const test::TempFolder folder;
    const Reading reading = ReadWithEngine(folder.Write("empty.zip", standin::MakeZip({})));
    EXPECT_TRUE(reading.opened);
    EXPECT_TRUE(reading.names.empty());
    EXPECT_FALSE(reading.leftOut);
}

// The same archive with its directory named by a zip64 record. Behind a stub, the offsets count from the archive's own
// start, as they do when the stub is put before an archive that is already written.
std::string AsZip64(const std::string& zip, size_t stub) {
    const std::string end = zip.substr(zip.size() - 22);
    std::string result = zip.substr(0, zip.size() - end.size());
    std::string locator = "PK\x06\x07" + std::string(4, '\0');
    AppendLittleEndian<uint64_t>(locator, result.size() - stub);
    AppendLittleEndian<uint32_t>(locator, 1);
    result += "PK\x06\x06";
    AppendLittleEndian<uint64_t>(result, 44);
    result.append(12, '\0');
    for (const size_t field : {8, 10}) AppendLittleEndian<uint64_t>(result, ReadLittleEndian<uint16_t>(end, field));
    AppendLittleEndian<uint64_t>(result, ReadLittleEndian<uint32_t>(end, 12));
    AppendLittleEndian<uint64_t>(result, ReadLittleEndian<uint32_t>(end, 16));
    return result + locator + end.substr(0, 8) + std::string(12, '\xff') + end.substr(20);
}

std::string Zip64EndRecord(size_t entries, size_t directorySize, size_t directoryOffset) {
    std::string record = "PK\x06\x06";
    AppendLittleEndian<uint64_t>(record, 44);
    record.append(12, '\0');
    for (const size_t field : {entries, entries, directorySize, directoryOffset}) {
        AppendLittleEndian<uint64_t>(record, field);
    }
    return record;
}

// Two directories of one size, each holding one entry: `inner`'s, stored inside the entry of the other, which lies
// right before the end record, while the record's offset names the inner one. libzip takes the offset as it stands.
std::string ZipOfTwoDirectoriesOneRecordNames(const std::string& inner, const std::string& outerName) {
    const std::string stub(64, 's');
    const size_t innerAt = stub.size() + 30 + outerName.size();
    const size_t innerDirectory = test::ZipDirectoryOffset(inner);
    const std::string inside = inner.substr(0, innerDirectory) + RecordMovedTo(inner, innerAt);
    const std::string outer = standin::MakeZip({{outerName, inside, false}});
    const size_t shift = inside.size() - innerDirectory;
    const std::string record = RecordMovedTo(outer, stub.size() - shift);
    return stub + outer.substr(0, test::ZipDirectoryOffset(outer)) + record +
           test::ZipEndRecord(1, record.size(), innerAt + innerDirectory);
}

// A zip64 archive whose locator names the record of its own directory, and a second record right before the locator,
// where Python's zipfile looks, names a directory of the entry that the first entry holds stored.
std::string ZipOfTwoZip64Records(const std::string& inner, const std::string& outerName) {
    const size_t innerAt = 30 + outerName.size();
    const std::string outer = standin::MakeZip({{outerName, inner.substr(0, test::ZipDirectoryOffset(inner)), false}});
    const size_t directory = test::ZipDirectoryOffset(outer);
    std::string zip = outer.substr(0, outer.size() - 22);
    const size_t taken = zip.size();
    zip += Zip64EndRecord(1, zip.size() - directory, directory);
    const std::string innerRecord = RecordMovedTo(inner, innerAt);
    const size_t innerDirectory = zip.size();
    zip += innerRecord + Zip64EndRecord(1, innerRecord.size(), innerDirectory);
    std::string locator = "PK\x06\x07" + std::string(4, '\0');
    AppendLittleEndian<uint64_t>(locator, taken);
    AppendLittleEndian<uint32_t>(locator, 1);
    return zip + locator + "PK\x05\x06" + std::string(4, '\0') + std::string(12, '\xff') + std::string(2, '\0');
}

// A zip64 archive whose end record's own figures, which unzip takes where they are not the marks of zip64, name a
// directory that its first entry holds stored.
std::string ZipOfZip64RecordAndOwnFigures(const std::string& inner, const std::string& outerName) {
    const size_t innerAt = 30 + outerName.size();
    const size_t innerDirectory = test::ZipDirectoryOffset(inner);
    const std::string innerRecord = RecordMovedTo(inner, innerAt);
    const std::string outer = standin::MakeZip({{outerName, inner.substr(0, innerDirectory) + innerRecord, false}});
    const size_t directory = test::ZipDirectoryOffset(outer);
    std::string zip = outer.substr(0, outer.size() - 22);
    const size_t record = zip.size();
    zip += Zip64EndRecord(1, zip.size() - directory, directory) + "PK\x06\x07" + std::string(4, '\0');
    AppendLittleEndian<uint64_t>(zip, record);
    AppendLittleEndian<uint32_t>(zip, 1);
    return zip + test::ZipEndRecord(1, innerRecord.size(), innerAt + innerDirectory);
}

// A directory of one entry that holds the local header of `inner`'s only entry, stored, and behind the directory the
// record of that entry, left out of the size that the end record gives, where a reader that walks the records one
// after another reads on.
std::string ZipOfARecordBehindItsDirectory(const std::string& inner, const std::string& outerName) {
    const std::string outer = standin::MakeZip({{outerName, inner.substr(0, test::ZipDirectoryOffset(inner)), false}});
    const size_t directory = test::ZipDirectoryOffset(outer);
    const std::string record = test::ZipDirectoryRecords(outer)[0];
    return outer.substr(0, directory) + record + RecordMovedTo(inner, 30 + outerName.size()) +
           test::ZipEndRecord(2, record.size(), directory);
}

// Behind a stub, an archive whose offsets count from its own start. Its first entry's offset, moved, leads to no local
// header, and as it stands to one that the other entry holds stored: unzip then takes every offset as it stands.
std::string ZipOfAnOffsetThatOnlyUnmovedLeadsToAHeader(const std::string& inner) {
    const std::string stub(200, 's');
    const std::string innerHeader = inner.substr(0, test::ZipDirectoryOffset(inner));
    const std::string data = std::string(50, 'j') + innerHeader + std::string(400, 'k');
    const std::string outer = standin::MakeZip({{"note.txt", data, false}});
    const size_t innerAt = stub.size() + 30 + 8 + 50;
    return stub + test::WithZipDirectory(outer.substr(0, test::ZipDirectoryOffset(outer)),
                                         {RecordMovedTo(inner, innerAt), test::ZipDirectoryRecords(outer)[0]});
}

// Where readers disagree, the reader lists the directory of the last end record, and says that it leaves something
// out wherever another could list more.
TEST(ZipReader, TakesTheLastEndRecordAndTellsOfAllThatItsDirectoryLeavesOut) {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello"}, {"evil.exe", "MZ evil"}});
    const std::vector<std::string> records = test::ZipDirectoryRecords(zip);
    const std::string note = standin::MakeZip({{"note.txt", "note"}});
    const std::string endRecord = zip.substr(zip.size() - 22);
    std::string withComment = zip;
    withComment.replace(withComment.size() - 2, 2, std::string("\x16\0", 2)).append(endRecord);

    const struct {
        const char* shape;
        std::string archive;
        Names names;
        bool leftOut;
    } cases[] = {
        {"a directory of one of the entries", test::WithZipDirectory(zip, {records[1]}), {"evil.exe"}, true},
        {"copies of the end record", zip + endRecord + endRecord, {"readme.txt", "evil.exe"}, false},
        {"a copy of the end record behind a zip64 locator",
         zip + AsZip64(zip, 0).substr(zip.size() - 22, 76) + endRecord + endRecord,
         {"readme.txt", "evil.exe"},
         true},
        {"an end record whose comment is a copy of it", withComment, {"readme.txt", "evil.exe"}, false},
        {"a zip behind another, its offsets its own", zip + note, {"note.txt"}, true},
        {"an entry added behind the others, as zip adds it",
         test::WithZipDirectory(
             zip.substr(0, test::ZipDirectoryOffset(zip)) + note.substr(0, test::ZipDirectoryOffset(note)),
             {records[0], records[1], RecordMovedTo(note, test::ZipDirectoryOffset(zip))}),
         {"readme.txt", "evil.exe", "note.txt"},
         false},
        {"a directory in another order than its files",
         test::WithZipDirectory(zip.substr(0, test::ZipDirectoryOffset(zip)), {records[1], records[0]}),
         {"evil.exe", "readme.txt"},
         false},
        {"end records that count too few", test::ZipOfMiscountingEndRecords(3), {"readme.txt", "evil.exe"}, true},
        {"an empty end record behind", zip + test::ZipEndRecord(0, 0, 0), {}, true},
        {"a stub before the archive", "#!/bin/sh\nexit 0\n" + zip, {"readme.txt", "evil.exe"}, false},
        {"a stub that holds a local header", "PK\x03\x04 stub\n" + zip, {"readme.txt", "evil.exe"}, true},
        {"an end record that names nothing behind", zip + test::ZipEndRecord(1, 46, 1 << 30), {}, true},
        {"a directory inside an entry, which the record's offset names",
         ZipOfTwoDirectoriesOneRecordNames(standin::MakeZip({{"evil.exe", "MZ evil", false}}), "note.txt"),
         {"note.txt"},
         true},
        {"a second zip64 record before the locator, of a directory inside an entry",
         ZipOfTwoZip64Records(standin::MakeZip({{"evil.exe", "MZ evil", false}}), "note.txt"),
         {"note.txt"},
         true},
        {"the end record's own figures beside a zip64 record, of a directory inside an entry",
         ZipOfZip64RecordAndOwnFigures(standin::MakeZip({{"evil.exe", "MZ evil", false}}), "note.txt"),
         {"note.txt"},
         true},
        {"a record behind the directory, which unzip reads on to",
         ZipOfARecordBehindItsDirectory(standin::MakeZip({{"evil.exe", "MZ evil", false}}), "readme.txt"),
         {"readme.txt"},
         true},
        {"an offset that leads to a local header only as it stands, behind a stub",
         ZipOfAnOffsetThatOnlyUnmovedLeadsToAHeader(standin::MakeZip({{"evil.exe", "MZ evil", false}})),
         {"evil.exe", "note.txt"},
         true},
        // Readers look for the end record in the last 64 KiB and its own size.
        {"the most bytes behind the end record that readers look past",
         zip + std::string(64 << 10, 'j'),
         {"readme.txt", "evil.exe"},
         false},
        {"a byte more behind the end record", zip + std::string((64 << 10) + 1, 'j'), {}, false},
        {"a directory cut short",
         test::WithZipDirectory(zip.substr(0, test::ZipDirectoryOffset(zip)), {records[0], records[1].substr(0, 50)}),
         {"readme.txt"},
         true},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const Reading reading = ReadWithEngine(folder.Write("test.zip", c.archive));
        EXPECT_EQ(reading.names, c.names);
        EXPECT_EQ(reading.leftOut, c.leftOut);
    }
}

// The file is read in blocks and its tail at once; a local header before the archive is found across each seam.
TEST(ZipReader, FindsAStrayLocalHeaderWhereverItLies) {
    const std::string zip = standin::MakeZip({{"evil.exe", "MZ evil"}});
    const size_t fileSize = (3 << 20) + 1000;
    const size_t tailStart = fileSize - FileTail::kSize;
    const test::TempFolder folder;
    for (const size_t seam : {size_t{1} << 20, tailStart}) {
        for (size_t at = seam - 4; at <= seam + 1; ++at) {
            std::string stub(fileSize - zip.size(), 's');
            stub.replace(at, 4, "PK\x03\x04");
            const Reading reading = ReadWithEngine(folder.Write("test.zip", stub + zip), false);
            EXPECT_EQ(reading.names, Names{"evil.exe"});
            EXPECT_TRUE(reading.leftOut) << "a header at " << at << ", by the seam at " << seam;
        }
    }
}

// An archive whose only entry holds, stored, a whole archive with the offsets of where it lies. Where the entry's local
// header does not repeat its record, or the extra fields of either do not read whole, libzip takes the directory
// inside.
TEST(ZipReader, SaysItLeavesOutTheDirectoryInsideAnEntryThatLibzipMayTake) {
    const std::string evil = standin::MakeZip({{"evil.exe", "MZ evil", false}});
    const size_t directory = test::ZipDirectoryOffset(evil);
    const auto sizeField = [](const std::string& extra) {
        std::string field;
        AppendLittleEndian<uint16_t>(field, static_cast<uint16_t>(extra.size()));
        return field;
    };
    const auto outer = [&](const std::string& localExtra, const std::string& recordExtra, size_t listed = 1) {
        const size_t dataAt = 30 + 5 + localExtra.size();
        const std::string record = RecordMovedTo(evil, dataAt);
        const std::string inside =
            evil.substr(0, directory) + record + test::ZipEndRecord(1, record.size(), dataAt + directory);
        const std::string zip = standin::MakeZip({{"a.txt", inside, false}});
        std::string entry = zip.substr(0, test::ZipDirectoryOffset(zip));
        entry.replace(28, 2, sizeField(localExtra)).insert(35, localExtra);
        std::string outerRecord = test::ZipDirectoryRecords(zip)[0];
        outerRecord.replace(30, 2, sizeField(recordExtra)).insert(46 + 5, recordExtra);
        return test::WithZipDirectory(entry, std::vector(listed, outerRecord));
    };
    const std::string field = std::string("\x99\x99\x02\x00", 4) + "ab";
    const std::string cutField = std::string("\x99\x99\x10\x00", 4) + "ab";
    const std::string manyFields = std::string("\x99\x99\xe4\x03", 4) + std::string(996, '\0');
    std::string renamed = outer("", "");
    renamed.replace(30, 5, "b.txt");
    // A local header that leaves its sizes to a zip64 field, which gives them both, the size first.
    const size_t stored = directory + test::ZipDirectoryRecords(evil)[0].size() + 22;
    const auto sizesInZip64Field = [&](size_t size, size_t compressedSize) {
        std::string field("\x01\x00\x10\x00", 4);
        AppendLittleEndian<uint64_t>(field, size);
        AppendLittleEndian<uint64_t>(field, compressedSize);
        return outer(field, "").replace(18, 8, 8, '\xff');
    };
    // The record's own size says 0xffffffff, and so do both of its local header, whose zip64 field gives them.
    std::string sizeLeftToNoField = sizesInZip64Field(0xffffffff, stored);
    sizeLeftToNoField.replace(sizeLeftToNoField.rfind("PK\x01\x02") + 24, 4, 4, '\xff');
    // The end record counts its directory's entries, by the 16 bits of its fields.
    const auto counting = [&](size_t entries) {
        std::string zip = outer("", "");
        std::string count;
        for (int field = 0; field < 2; ++field) AppendLittleEndian<uint16_t>(count, static_cast<uint16_t>(entries));
        return zip.replace(zip.size() - 22 + 8, 4, count);
    };
    // A zip64 locator that names no zip64 record, beside the one right before it.
    std::string locatorAstray = AsZip64(outer("", ""), 0);
    ++locatorAstray[locatorAstray.size() - 22 - 20 + 8];
    std::string commentPastTheEnd = outer("", "");
    commentPastTheEnd.replace(commentPastTheEnd.size() - 2, 2, std::string("\x10\x00", 2));
    // An entry encrypted with AES names its method in a field of its own, in its record and its local header.
    const auto withAes = [&](const std::string& localField, const std::string& recordField) {
        std::string zip = outer(localField, recordField);
        zip.replace(8, 1, "\x63");
        return zip.replace(zip.rfind("PK\x01\x02") + 10, 1, "\x63");
    };
    const std::string aesField(
        "\x01\x99\x07\x00\x02\x00"
        "AE\x03\x00\x00",
        11);

    const test::TempFolder folder;
    const struct {
        const char* shape;
        std::string zip;
        Names libzipLists;
        bool leftOut;
    } cases[] = {
        {"consistent", outer("", ""), {"a.txt"}, false},
        {"with whole fields and padding", outer(field + std::string(3, '\0'), field), {"a.txt"}, false},
        {"another name in the local header", renamed, {"evil.exe"}, true},
        {"a local field cut short", outer(cutField, ""), {"evil.exe"}, true},
        {"a field of the record cut short", outer("", cutField), {"evil.exe"}, true},
        {"padding that is not zeros", outer(field + "\x01", ""), {"evil.exe"}, true},
        {"an end record that counts more entries than its directory holds", counting(2), {"evil.exe"}, true},
        {"an end record that counts none", counting(0), {"evil.exe"}, true},
        {"a zip64 record", AsZip64(outer("", ""), 0), {"a.txt"}, false},
        {"a zip64 locator that names no zip64 record", locatorAstray, {"evil.exe"}, true},
        {"an end record whose comment runs past the file", commentPastTheEnd, {"evil.exe"}, true},
        {"sizes in a local zip64 field", sizesInZip64Field(stored, stored), {"a.txt"}, false},
        {"other sizes in a local zip64 field", sizesInZip64Field(stored, 0), {"evil.exe"}, true},
        {"a size of the record left to a zip64 field that is not there", sizeLeftToNoField, {"evil.exe"}, true},
        {"AES fields that name one method", withAes(aesField, aesField), {"a.txt"}, false},
        {"an entry encrypted with AES without its fields", withAes("", ""), {"evil.exe"}, true},
        {"AES fields that name other methods",
         withAes(aesField, aesField.substr(0, 9) + std::string("\x08\x00", 2)),
         {"evil.exe"},
         true},
        {"sizes left to a local zip64 field that is not there",
         outer("", "").replace(18, 8, 8, '\xff'),
         {"evil.exe"},
         true},
        // Entries that share a local header would have its fields read again for each, up to the archive's size.
        {"a local header of many fields, listed once", outer(manyFields, ""), {"a.txt"}, false},
        {"a local header of many fields, listed twice", outer(manyFields, "", 2), {"a.txt", "a.txt"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string path = folder.Write("test.zip", c.zip);
        ASSERT_EQ(ReadWithLibzip(path, false)->names, c.libzipLists);
        const Reading reading = ReadWithEngine(path, false);
        EXPECT_EQ(reading.names, Names(c.libzipLists.size(), "a.txt"));
        EXPECT_EQ(reading.leftOut, c.leftOut);
    }
}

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

// Names converted from code page 437, taken as UTF-8 or ASCII, or from a Unicode path field whose checksum fits, up to
// a NUL.
TEST(ZipReader, NamesEntriesAsLibzipDoes) {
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
        const std::string path = folder.Write("test.zip", zip);
        const std::optional<LibzipReading> libzip = ReadWithLibzip(path, false);
        ASSERT_TRUE(libzip);
        EXPECT_EQ(ReadWithEngine(path, false).names, libzip->names);
    }
}

TEST(ZipReader, FindsTheDirectoryOfAZip64Record) {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello"}, {"evil.exe", "MZ evil"}});
    const std::string stub = "#!/bin/sh\nexit 0\n";
    const std::string stubbed = stub + zip;
    const test::TempFolder folder;
    for (const std::string& archive : {AsZip64(zip, 0), AsZip64(stubbed, stub.size())}) {
        const Reading reading = ReadWithEngine(folder.Write("test.zip", archive));
        EXPECT_EQ(reading.names, (Names{"readme.txt", "evil.exe"}));
        EXPECT_EQ(reading.data.back(), "MZ evil");
        EXPECT_FALSE(reading.leftOut);
    }
}

// The last part of an archive that zip split into several files names the part that it is, and counts its own entries
// apart from those of all parts. Its entries lie in other parts: nothing of it is listed, as libzip lists nothing, and
// since others read the names of its directory, it is said to leave them out. Where a zip64 record stands, the part
// that its locator names counts instead.
TEST(ZipReader, ListsNothingOfAPartOfASplitArchive) {
    const std::string zip = standin::MakeZip({{"readme.txt", "hello"}, {"evil.exe", "MZ evil"}});
    const auto patched = [](std::string archive, size_t fromEnd, uint16_t value) {
        std::string field;
        AppendLittleEndian<uint16_t>(field, value);
        return archive.replace(archive.size() - fromEnd, 2, field);
    };
    const struct {
        const char* shape;
        std::string archive;
        bool part;
    } cases[] = {
        {"the third part", patched(patched(zip, 22 - 4, 2), 22 - 6, 2), true},
        {"a directory that starts in another part", patched(zip, 22 - 6, 1), true},
        {"fewer entries here than in all", patched(zip, 22 - 10, 5), true},
        {"a part that a zip64 locator names", patched(AsZip64(zip, 0), 22 + 20 - 4, 3), true},
        {"a part that only the record before a zip64 locator names",
         patched(patched(AsZip64(zip, 0), 22 - 4, 2), 22 - 6, 2), false},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string path = folder.Write("part.zip", c.archive);
        const std::optional<LibzipReading> libzip = ReadWithLibzip(path, false);
        const Reading reading = ReadWithEngine(path);
        EXPECT_TRUE(reading.opened);
        EXPECT_EQ(reading.leftOut, c.part);
        ASSERT_EQ(libzip.has_value(), !c.part);
        EXPECT_EQ(reading.names, c.part ? Names{} : libzip->names);
    }
}

// A figure of what this process has read so far: "rchar:" counts bytes, "syscr:" read calls.
uint64_t ReadSoFar(std::string_view figure) {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == figure) return value;
    }
    return 0;
}

uint64_t BytesReadSoFar() { return ReadSoFar("rchar:"); }
uint64_t ReadCallsSoFar() { return ReadSoFar("syscr:"); }

// Shapes that cost other readers seconds or hundreds of megabytes for a few kilobytes are read here as any archive:
// what their directory lists, reading each byte a few times at most, holding no more memory than the archive's size,
// and marked where they hide something.
TEST(ZipReader, ReadsHostileShapesInTheMemoryOfAnOrdinaryArchive) {
    std::vector<standin::ZipEntry> twice;
    for (int i = 0; i < 1000; ++i) twice.push_back({std::string(196, 'p') + std::to_string(1000 + i), "x", false});
    twice.insert(twice.end(), twice.begin(), twice.end());
    const struct {
        const char* shape;
        std::string zip;
        size_t listed;
        bool leftOut;
    } cases[] = {
        {"end records that count too few, behind a directory", test::ZipOfMiscountingEndRecords(2979), 2, true},
        {"extra fields weighed", test::ZipWeighingExtraFields(115, 16'383), 115, true},
        {"extra fields in the directory", test::ZipOfDirectoryExtraFields(450, 16'383), 450, false},
        {"shorter copies of a directory", test::ZipWithShorterDirectories(8000, 5), 7996, true},
        {"directories read past their end", test::ZipOfDirectoriesReadPastTheirEnd(2000, 30), 0, true},
        {"directories over a refused header", test::ZipOfDirectoriesOverARefusedHeader(2900, 16'382), 1, true},
        {"local headers over one block of extra fields", test::ZipOfOverlappingLocalHeaders(1000, 7800), 1000, true},
        {"entries sharing a stream", test::ZipSharingOneStream(1000, 40'000), 1000, true},
        {"names sharing a hash", test::ZipOfNamesSharingAHash(15), 1 << 15, false},
        {"long names stored twice", standin::MakeZip(twice), 2000, false},
        {"a directory of empty entries", test::ZipOfEmptyRecords(200'000), 200'000, false},
        {"entries taking turns between two headers", test::ZipOfEntriesTakingTurns(20'000, 30'000), 20'001, false},
        {"folders taking turns among 64 headers", test::ZipOfFoldersTakingTurns(20'000, 64, 5000, 31), 20'063, false},
        {"entries listed out of order", test::ZipOfShuffledEntries(20'000), 20'000, false},
        {"entries listed in random order", test::ZipOfEntriesInRandomOrder(20'000, "a.exe", "MZ"), 20'000, false},
        {"empty files", standin::MakeZip(std::vector<standin::ZipEntry>(100'000, {"a", "", false})), 100'000, false},
    };
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string path = folder.Write("test.zip", c.zip);
        const CHandle file = OpenRegularFile(path);
        const uint64_t readBefore = BytesReadSoFar();
        const size_t before = mallinfo2().uordblks;
        size_t most = 0;
        ZipReader reader(file.Get());
        size_t listed = 0;
        while (const std::optional<ZipDirectoryEntry> entry = reader.NextEntry()) {
            ++listed;
            char buffer[2048];
            try {
                ZipEntryData data = reader.OpenEntry(*entry);
                while (data.Read(buffer) > 0) most = std::max(most, mallinfo2().uordblks - before);
            } catch (const KWBExcep&) {
            }
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(reader.LeavesSomethingOut(), c.leftOut);
        // The directory is walked twice and the file scanned once, besides the data that the entries may read.
        EXPECT_LT(BytesReadSoFar() - readBefore,
                  (3 + ZipReader::kDataReadsPerByte) * c.zip.size() + ZipReader::kDataReadAllowance + (1 << 20));
        most = std::max(most, mallinfo2().uordblks - before);
        EXPECT_LT(most, c.zip.size() / 2 + (1 << 20));
    }
}

// A directory that lists its entries in an order of its own sends both walks jumping about the local headers: they
// cost a read for each block of them, not one for each entry in each walk. What is read stays that of the directory.
TEST(ZipReader, ReadsLocalHeadersListedInRandomOrderABlockAtATime) {
    constexpr size_t kEntries = 20'000;
    const std::string program = "MZ" + std::string(200, 'p');
    const test::TempFolder folder;
    const std::string path = folder.Write("test.zip", test::ZipOfEntriesInRandomOrder(kEntries, "a.exe", program));
    const uint64_t before = ReadCallsSoFar();
    const Reading reading = ReadWithEngine(path);
    const uint64_t calls = ReadCallsSoFar() - before;
    EXPECT_EQ(reading.names, Names(kEntries, "a.exe"));
    EXPECT_EQ(reading.data, std::vector<std::optional<std::string>>(kEntries, program));
    EXPECT_FALSE(reading.leftOut);
    EXPECT_LT(calls, kEntries / 10) << calls;
}

// Entries that take turns among more local headers than the reader keeps windows, in strides that send each read
// just before or behind a window but never into one, cost a read for each block of the headers too, not one an entry.
TEST(ZipReader, ReadsLocalHeadersTakingTurnsABlockAtATime) {
    constexpr size_t kEntries = 20'000;
    const struct {
        size_t headers;
        size_t gap;
        size_t stride;
    } cases[] = {{5, 75'000, 1}, {64, 5000, 31}, {1000, 100, 499}};
    const test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        const std::string path =
            folder.Write("test.zip", test::ZipOfFoldersTakingTurns(kEntries, c.headers, c.gap, c.stride));
        const uint64_t before = ReadCallsSoFar();
        const Reading reading = ReadWithEngine(path);
        const uint64_t calls = ReadCallsSoFar() - before;
        EXPECT_EQ(reading.names.size(), kEntries + c.headers - 1);
        EXPECT_EQ(reading.names.front(), "d0/");
        EXPECT_FALSE(reading.leftOut);
        EXPECT_LT(calls, kEntries / 10) << calls;
    }
}

TEST(ZipReader, BoundsTheDataThatEntriesReadTogether) {
    ASSERT_EQ(ZipReader::kDataReadsPerByte, 4u);
    ASSERT_EQ(ZipReader::kDataReadAllowance, 1u << 20);
    // Each entry reads the whole stream of empty blocks, of 200,005 bytes: nine fit.
    const std::string zip = test::ZipSharingOneStream(40, 40'000);
    const test::TempFolder folder;
    const Reading reading = ReadWithEngine(folder.Write("test.zip", zip));
    const size_t read = static_cast<size_t>(std::ranges::count(reading.data, std::optional<std::string>("")));
    const size_t fit = (ZipReader::kDataReadsPerByte * zip.size() + ZipReader::kDataReadAllowance) / 200'005;
    EXPECT_EQ(read, fit);
    EXPECT_TRUE(reading.leftOut);
}

// A damaged bzip2 stream may have decoded a whole block for its few bytes: one in an archive is read as damaged, as
// many as the budget allows of a row of them, and those behind get no data.
TEST(ZipReader, CountsWhatADamagedBzip2StreamMayHaveCost) {
    ASSERT_EQ(ZipDataBudget::kDamagedBzip2Cost, 900'000u);
    const std::pair<std::string, std::string> entry{"a.exe", std::string(1000, 'a') + "MZ"};
    const test::TempFolder folder;
    for (const size_t entries : {1, 40}) {
        const std::string zip = test::ZipOfBzip2Entries(std::vector(entries, entry), 20);
        const CHandle file = OpenRegularFile(folder.Write("test.zip", zip));
        ZipReader reader(file.Get());
        std::map<std::string, size_t> failures;
        uint64_t streamSize = 0;
        while (const std::optional<ZipDirectoryEntry> listed = reader.NextEntry()) {
            streamSize = listed->compressedSize;
            try {
                char buffer[2048];
                ZipEntryData data = reader.OpenEntry(*listed);
                while (data.Read(buffer) > 0) {
                }
            } catch (const KWBExcep& failure) {
                ++failures[failure.what()];
            }
        }
        const uint64_t budget = ZipReader::kDataReadsPerByte * zip.size() + ZipReader::kDataReadAllowance;
        const size_t damaged = std::min<size_t>(entries, budget / (streamSize + ZipDataBudget::kDamagedBzip2Cost) + 1);
        EXPECT_EQ(failures["bzip2 error: compressed data is damaged"], damaged) << entries;
        EXPECT_EQ(failures["the archive's data is read too often"], entries - damaged) << entries;
        EXPECT_EQ(reader.LeavesSomethingOut(), entries > 1) << entries;
    }
}

// A host under an address-space limit reads an archive as any other, since nothing of it is mapped.
TEST(ZipReader, ReadsUnderAnAddressSpaceLimit) {
    const test::TempFolder folder;
    const std::string zip =
        standin::MakeZip({{"big.bin", std::string(48 << 20, 'b'), false}, {"evil.exe", "MZ evil", false}});
    const std::string path = folder.Write("big.zip", "PK\x03\x04 stub\n" + zip);
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            std::ifstream status("/proc/self/statm");
            size_t pages = 0;
            status >> pages;
            limit.rlim_cur = pages * 4096 + (16 << 20);
            setrlimit(RLIMIT_AS, &limit);
            const Reading reading = ReadWithEngine(path, false);
            std::_Exit(reading.names == Names{"big.bin", "evil.exe"} && reading.leftOut ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A short stream of repeated text is taken whole long before its content is given, in reads smaller than it.
TEST(ZipReader, GivesTheWholeContentOfAStreamTakenBeforeItsEnd) {
    std::vector<standin::ZipEntry> entries;
    for (int lines = 100; lines < 3000; lines += 29) {
        std::string content;
        for (int line = 0; line < lines; ++line) content += "line " + std::to_string(lines % 97) + "\n";
        entries.push_back({std::to_string(lines) + ".txt", content});
    }
    const test::TempFolder folder;
    const Reading reading = ReadWithEngine(folder.Write("test.zip", standin::MakeZip(entries)));
    ASSERT_EQ(reading.data.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(reading.data[i], entries[i].content) << entries[i].name;
    EXPECT_FALSE(reading.leftOut);
}

TEST(ZipExtractor, TellsADamagedEntryFromACompleteOne) {
    std::string zip = standin::MakeZip({{"good", "intact", false}, {"bad", "broken", false}, {"short", "cut"}});
    zip[zip.find("broken")] = 'B';
    // The deflated data of the last entry ends a byte early.
    const size_t record = zip.rfind("PK\x01\x02");
    zip[record + 20] = static_cast<char>(zip[record + 20] - 1);

    const test::TempFolder folder;
    KWBZipExtractor extractor({.directory = folder.Path()});
    ASSERT_TRUE(extractor.Open());
    extractor.Write(zip);
    const auto readToTheEnd = [&] {
        std::string content;
        char buffer[4];
        for (size_t count = extractor.ReadFirst(buffer); count > 0;) {
            content.append(buffer, count);
            count = extractor.Read(buffer);
        }
        return std::make_pair(content, !extractor.HasFailed());
    };

    EXPECT_EQ(extractor.FirstEntry(), "good");
    EXPECT_EQ(readToTheEnd(), std::make_pair(std::string("intact"), true));
    EXPECT_EQ(extractor.NextEntry(), "bad");
    EXPECT_EQ(readToTheEnd(), std::make_pair(std::string("Broken"), false));
    EXPECT_EQ(extractor.NextEntry(), "short");
    EXPECT_FALSE(readToTheEnd().second);
    EXPECT_EQ(extractor.NextEntry(), std::nullopt);
    EXPECT_FALSE(extractor.LeftSomethingOut());
}

}  // namespace
}  // namespace kwb

#include "kwb/archive/zip_reader.hpp"

#include <gmock/gmock.h>

#include "kwb/archive/zip_end_records.hpp"
#include "kwb/archive/zip_extractor.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/little_endian.hpp"
#include "kwb/io/file_system.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/zip_layouts.hpp"

namespace kwb {
namespace {

// An archive held open for a reader, as the extractor holds its spool.
class HeldZip {
public:
    explicit HeldZip(std::string_view bytes) : file_(OpenRegularFile(folder_.Write("test.zip", bytes))) {}

    int Descriptor() const { return file_.Get(); }
    const test::TempFolder& Folder() const { return folder_; }

private:
    const test::TempFolder folder_;
    const CHandle file_;
};

TEST(ZipReader, SaysWhyAFileDoesNotOpen) {
    const HeldZip text("just some text, and enough of it"), empty("");
    const std::pair<int, const char*> cases[] = {
        {-1, "file could not be opened (Bad file descriptor)"},
        {text.Descriptor(), "file is no zip archive"},
        {empty.Descriptor(), "file is no zip archive"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { ZipReader reader(c.first); },
                    testing::ThrowsMessage<KWBExcep>(std::string("cannot open the archive: ") + c.second));
    }
}

TEST(ZipReader, LeavesAnEmptyArchiveWhereItIs) {
    const HeldZip zip(standin::MakeZip({}));
    EXPECT_TRUE(ZipReader(zip.Descriptor()).ListEntries().empty());
    EXPECT_EQ(zip.Folder().Files().size(), 1u);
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
    EXPECT_EQ(SurveyEndRecords(repeated).weighing, 0u);
    for (const auto& [bytes, entries] : cases) {
        const HeldZip held(bytes);
        ZipReader reader(held.Descriptor());
        ASSERT_EQ(reader.ListEntries().size(), entries);
        std::string content(inner.size(), '\0');
        reader.OpenContainedFile(entries - 1).Read(content);
        EXPECT_EQ(content, inner);
    }
}

std::vector<std::string> ListedIn(const std::string& zip) { return ZipReader(HeldZip(zip).Descriptor()).ListEntries(); }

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

TEST(ZipReader, RefusesAnArchiveWithMoreDirectoriesThanItCanWeigh) {
    ASSERT_EQ(kMaxEndRecordWeighing, 16u * 16u);
    EXPECT_EQ(ListedIn(test::ZipWithShorterDirectories(16, 16)).size(), 16u);

    const HeldZip held(test::ZipWithShorterDirectories(17, 16));
    EXPECT_THAT([&] { ZipReader reader(held.Descriptor()); },
                testing::ThrowsMessage<KWBExcep>("cannot open the archive: file has inconsistencies"));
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

    const HeldZip held(CommentLengthThatSpellsASignature());
    EXPECT_THAT([&] { ZipReader reader(held.Descriptor()); },
                testing::ThrowsMessage<KWBExcep>("cannot open the archive: file has inconsistencies"));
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

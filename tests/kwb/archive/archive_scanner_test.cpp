/*
 * Feeds zips built in memory to the archive scanners and checks what their client is told. The
 * fixture is that client: its callbacks record names and data, and its answers steer the scan,
 * with an entry named "unwanted" refused and one named "last" ending it. Feed makes the calls in
 * the order of a scan: ScanFile with the name, ScanBuffer for each piece, then Scan. The recursive
 * scanner reports the entries of a zip inside in place of that zip.
 */
#include "kwb/archive/archive_scanner.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <optional>
#include "kwb/archive/recursive_archive_scanner.hpp"
#include "kwb/archive/simple_archive_scanner.hpp"

#include "standins/downloads/zip_builder.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/zip_layouts.hpp"

namespace kwb {
namespace {

using standin::MakeZip;
using Texts = std::vector<std::string>;

class ArchiveScanner : public testing::Test, public IArchiveScannerClient {
protected:
    bool OnEntryBegin(std::string_view name) override {
        names.emplace_back(name);
        // A refused entry gets a slot too, so names and contents keep the same indexes.
        contents.emplace_back();
        return name != "unwanted";
    }
    void OnEntryData(std::string_view bytes) override {
        contents.back() += bytes;
        emptyChunks += bytes.empty();
        mostHeld = std::max(mostHeld, mallinfo2().uordblks);
    }
    bool OnEntryEnd() override {
        ++ends;
        return names.back() != "last";
    }

    ArchiveScanOptions Options() const { return {.spool = {folder.Path(), "scan", "tmp"}}; }

    // The counts in ends and emptyChunks are not cleared, so they add up over several calls in one
    // test.
    void Feed(KWBArchiveScanner&& scanner, std::string_view zip, size_t chunkSize = 100) {
        names.clear();
        contents.clear();
        scanner.ScanFile("attachment.zip");
        for (size_t i = 0; i < zip.size(); i += chunkSize) scanner.ScanBuffer(zip.substr(i, chunkSize));
        scanner.Scan();
        EXPECT_EQ(folder.Files(), Texts{});
    }

    test::TempFolder folder;
    Texts names;
    Texts contents;
    int emptyChunks = 0;
    int ends = 0;
    size_t mostHeld = 0;  // by malloc, while the client was given data
};

TEST_F(ArchiveScanner, KnowsAZipByItsNameAlone) {
    KWBArchiveScanner scanner(*this, Options());
    EXPECT_FALSE(scanner.IsArchive() || scanner.IsNotArchive());
    scanner.ScanBuffer(MakeZip({}));
    EXPECT_TRUE(scanner.IsNotArchive());
    scanner.ScanFile("report.ZIP");
    EXPECT_TRUE(scanner.IsArchive());
    scanner.ScanFile("archive.zip.txt");
    EXPECT_TRUE(scanner.IsNotArchive());
    EXPECT_EQ(folder.Files(), Texts{});

    KWBArchiveScanner homeless(*this, {.spool = {.directory = folder.Path("missing")}});
    // The name is right, but with no directory to spool to, the file is not taken as an archive.
    homeless.ScanFile("report.zip");
    EXPECT_TRUE(homeless.IsNotArchive());
}

// The entry "unwanted" gets neither data nor an end, "empty" gets one empty chunk and an end, and
// "last" answers its end with false, so "d" never begins.
TEST_F(ArchiveScanner, HeedsTheClientsAnswers) {
    Feed(KWBArchiveScanner(*this, Options()), MakeZip({{"unwanted", "1"}, {"empty", ""}, {"last", "3"}, {"d", "4"}}));
    EXPECT_EQ(names, (Texts{"unwanted", "empty", "last"}));
    EXPECT_EQ(contents, (Texts{"", "", "3"}));
    EXPECT_EQ(emptyChunks, 1);
    EXPECT_EQ(ends, 2);
}

// An entry of 524,287 bytes comes whole, while one byte more brings 522,240, which is 2,048 less
// than its size: the cut falls on a chunk's edge, not at the limit itself.
TEST_F(ArchiveScanner, CutsLargeEntriesAtAWholeChunk) {
    const std::string zip = MakeZip({{"fits", std::string(524287, 'a')}, {"cut", std::string(524288, 'b')}});
    Feed(KWBArchiveScanner(*this, Options()), zip);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0].size(), 524287u);
    EXPECT_EQ(contents[1].size(), 522240u);
}

TEST_F(ArchiveScanner, GoesOnAfterAnEntryThatDoesNotOpen) {
    std::string zip = MakeZip({{"odd", "1"}, {"b", "2"}});
    constexpr size_t kMethodOffset = 10;
    // The first directory record is that of "odd". Its method stands behind a signature of four
    // bytes and three fields of two. The entry is still begun and given one empty chunk.
    zip[zip.find("PK\x01\x02") + kMethodOffset] = 77;
    Feed(KWBArchiveScanner(*this, Options()), zip);
    EXPECT_EQ(contents, (Texts{"", "2"}));
    EXPECT_EQ(emptyChunks, 1);
}

// Each zip inside gives way to its own entries, in place and without an end of its own, so five
// ends are counted, and "broken.zip" yields nothing.
TEST_F(ArchiveScanner, YieldsEveryEntryOfNestedZipsWithRepeatedNames) {
    const std::string zip = MakeZip({{"a", "1"},
                                     {"in.zip", MakeZip({{"a", "2"}, {"a", "3"}})},
                                     {"broken.zip", "no zip"},
                                     {"in.zip", MakeZip({{"a", "4"}})},
                                     {"a", "5"}});
    Feed(KWBRecursiveArchiveScanner(*this, Options(), {}), zip);
    EXPECT_EQ(contents, (Texts{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ends, 5);
}

TEST_F(ArchiveScanner, ReportsZipsBeyondALimitAsPlainEntries) {
    const std::string zip =
        MakeZip({{"a", ""}, {"1.zip", MakeZip({{"2.zip", MakeZip({{"b", ""}})}})}, {"3.zip", MakeZip({{"c", ""}})}});
    // With no entries counted before, "a", "1.zip" and "2.zip" use up a maxEntries of 3, so
    // "3.zip" is reported unopened. With one counted before, "1.zip" is the last to be opened and
    // "2.zip" shows as an entry.
    const struct {
        ArchiveNestingLimits limits;
        int32_t countedBefore;
        Texts names;
    } cases[] = {
        {{.maxDepth = 0}, 0, {"a", "1.zip", "3.zip"}},   {{.maxDepth = 1}, 0, {"a", "2.zip", "c"}},
        {{.maxDepth = 2}, 0, {"a", "b", "c"}},           {{.maxEntries = 3}, 0, {"a", "b", "3.zip"}},
        {{.maxEntries = 3}, 1, {"a", "2.zip", "3.zip"}},
    };
    for (const auto& c : cases) {
        int32_t counter = c.countedBefore;
        Feed(KWBRecursiveArchiveScanner(*this, Options(), c.limits, &counter), zip);
        EXPECT_EQ(names, c.names);
    }
}

// The entry "last" lies in the inner zip, yet its answer also keeps the outer "c" from being
// reported.
TEST_F(ArchiveScanner, StopsAtEveryDepthWhenTheClientHasHadEnough) {
    const std::string zip = MakeZip({{"in.zip", MakeZip({{"last", ""}, {"b", ""}})}, {"c", ""}});
    Feed(KWBRecursiveArchiveScanner(*this, Options(), {}), zip);
    EXPECT_EQ(names, Texts{"last"});
}

// What the reader leaves out of a zip at any depth shows at the top; what the client or the limits stop does not.
TEST_F(ArchiveScanner, TellsWhatTheReaderLeftOutAtAnyDepth) {
    const std::string plain = MakeZip({{"a", "1"}});
    const std::string strayHeader = "PK\x03\x04 stub\n" + plain;
    const struct {
        const char* shape;
        std::string zip;
        ArchiveNestingLimits limits;
        bool leftOut;
    } cases[] = {
        {"plain", MakeZip({{"in.zip", plain}}), {}, false},
        {"a stray header", strayHeader, {}, true},
        {"a stray header inside", MakeZip({{"in.zip", strayHeader}}), {}, true},
        {"a stray header two deep", MakeZip({{"in.zip", MakeZip({{"in.zip", strayHeader}})}}), {}, true},
        {"a stray header beyond the depth", MakeZip({{"in.zip", strayHeader}}), {.maxDepth = 0}, false},
        {"no zip inside", MakeZip({{"in.zip", "no zip"}}), {}, false},
        {"stopped by the client before", MakeZip({{"last", ""}, {"in.zip", strayHeader}}), {}, false},
    };
    for (const auto& c : cases) {
        KWBRecursiveArchiveScanner scanner(*this, Options(), c.limits);
        scanner.ScanFile("attachment.zip");
        scanner.ScanBuffer(c.zip);
        scanner.Scan();
        EXPECT_EQ(scanner.LeftSomethingOut(), c.leftOut) << c.shape;
    }
}

// A zip inside that its temporary file cannot take whole, on a full disk, is not read, and may have held anything.
TEST_F(ArchiveScanner, TellsOfAZipInsideThatTheDiskCouldNotTake) {
    const std::string inner = MakeZip({{"evil.exe", std::string(200'000, 'z'), false}});
    const std::string zip = MakeZip({{"in.zip", inner}});
    ASSERT_LT(zip.size(), 10'000u);
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "room enough");
        names.clear();
        KWBRecursiveArchiveScanner scanner(*this, Options(), {});
        scanner.ScanFile("attachment.zip");
        scanner.ScanBuffer(zip);
        {
            std::optional<test::FullDisk> disk;
            // The limit holds for Scan alone, after the outer zip was buffered. The inner zip,
            // stored at over 200,000 bytes, does not fit in 100,000.
            if (full) disk.emplace(100'000);
            scanner.Scan();
        }
        EXPECT_EQ(names, full ? Texts{} : Texts{"evil.exe"});
        EXPECT_EQ(scanner.LeftSomethingOut(), full);
    }
}

// Each zip inside fills a whole bzip2 block, its archive standing before the cut of the entry and its tail: the
// decoder of an entry goes before the archive inside it is read, so that nested zips hold one at a time.
TEST_F(ArchiveScanner, HoldsOneDecoderHoweverDeepTheZipsNest) {
    // Runs of one letter would be shortened by bzip2 before they fill a block, so no two
    // neighbours are equal.
    std::string period;
    for (char c = 'a'; c <= 'z'; ++c) period += c;
    std::string filler;
    while (filler.size() < 470'000) filler += period;
    std::string zip = test::ZipOfBzip2Entries({{"evil.exe", "MZ evil"}});
    // The filler is 470,002 bytes long, 18,077 periods of 26. Two of them pass the largest bzip2
    // block of 900,000, while the zip between them starts ahead of the 522,240 bytes that a cut
    // entry keeps.
    for (int depth = 0; depth < 6; ++depth) zip = test::ZipOfBzip2Entries({{"in.zip", filler + zip + filler}});

    const size_t before = mallinfo2().uordblks;
    mostHeld = before;
    Feed(KWBRecursiveArchiveScanner(*this, Options(), {}), zip, 64 << 10);
    EXPECT_EQ(names, Texts{"evil.exe"});
    EXPECT_LT(mostHeld - before, size_t{12} << 20);
}

TEST_F(ArchiveScanner, SimpleScannerReadsNamesHoweverTheBytesAreCut) {
    const std::string longName(400, 'n');
    // The empty name is passed over, and the stored "PK\x01P" starts like a directory signature
    // without being one.
    const std::string zip = MakeZip({{"last", "1"}, {"", "2"}, {longName, "PK\x01P", false}});
    for (const size_t chunkSize : {1, 2, 3, 47, 10'000}) {
        KWBSimpleArchiveScanner scanner(*this);
        // ScanFile in Feed has to drop this record begun before, or its bytes would run into the
        // next zip.
        scanner.ScanBuffer("PK\x01\x02 an earlier attachment broke off here");
        Feed(std::move(scanner), zip, chunkSize);
        EXPECT_EQ(names, (Texts{"last", longName})) << chunkSize;
    }
}

}  // namespace
}  // namespace kwb

/*
 * Packs and unpacks buffers with the gzip helpers and checks the outcome by zlib's codes, 0
 * meaning success. UncompressToBuffer appends to the buffer it is given, which keeps a limited
 * amount in memory and spills the rest to a directory; a failed spill is thrown, not returned.
 */
#include "kwb/archive/gzip.hpp"

#include <gmock/gmock.h>
#include <zlib.h>

#include <random>

#include "kwb/base/exceptions.hpp"
#include "kwb/io/big_buffer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"

namespace kwb::KWBZipUtils {
namespace {

using namespace std::string_literals;

// printf hello | gzip -n
const std::string kHello = "\x1f\x8b\x08\0\0\0\0\0\0\x03\xcb\x48\xcd\xc9\xc9\x07\0\x86\xa6\x10\x36\x05\0\0\0"s;

TEST(Gzip, AppendsWhatAStreamHoldsAndIgnoresWhatFollowsIt) {
    KWBBigBuffer out(100, {});
    out.Write(">");
    EXPECT_EQ(UncompressToBuffer(out, kHello + kHello), 0);
    EXPECT_EQ(out.GetData(), ">hello");
}

TEST(Gzip, RoundTripsAlsoWhatDoesNotCompress) {
    std::mt19937 random(1);
    std::string noise(200'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());

    for (const std::string& data : {""s, "x"s, noise.substr(0, 1000), noise, std::string(1 << 18, 'a')}) {
        KWBBigBuffer out(1 << 20, {});
        EXPECT_EQ(UncompressToBuffer(out, CompressBuffer(data)), 0) << data.size();
        EXPECT_TRUE(out.GetData() == data) << data.size();
    }
}

TEST(Gzip, RefusesTruncatedDamagedAndForeignStreams) {
    test::TraceReader trace;
    KWBBigBuffer out(1000, {});
    for (size_t length = 0; length < kHello.size(); ++length) {
        EXPECT_EQ(UncompressToBuffer(out, kHello.substr(0, length)), Z_DATA_ERROR) << length;
    }
    // Byte 17 is the first of the checksum, behind ten bytes of header and seven of deflated data.
    EXPECT_EQ(UncompressToBuffer(out, std::string(kHello).replace(17, 1, "?")), Z_DATA_ERROR);
    // The same text as a zlib stream, whose header is not that of gzip.
    EXPECT_EQ(UncompressToBuffer(out, "\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\0\x06\x2c\x02\x15"s), Z_DATA_ERROR);
    EXPECT_THAT(trace.Text(), testing::HasSubstr("KWBZipUtils::uncompress_buffer empty buffer -3"));
    EXPECT_THAT(trace.Text(), testing::HasSubstr("KWBZipUtils::uncompress_buffer error inflate -3"));
}

TEST(Gzip, WritesNoMoreThanItsCeiling) {
    const std::string bomb = CompressBuffer(std::string(500'000, '\0'));
    KWBBigBuffer out(1 << 20, {});
    // One byte short of the content is refused, while a ceiling equal to its size is enough.
    EXPECT_EQ(UncompressToBuffer(out, bomb, 499'999), Z_MEM_ERROR);
    EXPECT_LT(out.Size(), 500'000u);
    EXPECT_EQ(UncompressToBuffer(out, bomb, 500'000), 0);
}

TEST(Gzip, PassesOnAFailureToSpill) {
    const test::TempFolder folder;
    // Five bytes do not fit in the two kept in memory, so "hello" has to go to a directory that is
    // not there.
    KWBBigBuffer out(2, {.directory = folder.Path("missing")});
    EXPECT_THROW(UncompressToBuffer(out, kHello), KWBAppExcep);
}

}  // namespace
}  // namespace kwb::KWBZipUtils

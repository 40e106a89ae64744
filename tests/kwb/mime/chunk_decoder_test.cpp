/*
 * Feeds encoded bodies to one decoder, which takes its encoding from a header block before each
 * body, and compares the joined output with known bytes, then with its own output for random
 * bodies under different cuts.
 */
#include "kwb/mime/chunk_decoder.hpp"

#include <gtest/gtest.h>

#include "tests/support/chunking.hpp"

namespace kwb {
namespace {

// One decoder serves all bodies, so what one leaves behind would show in the next.
struct ChunkDecoder : testing::Test {
    std::string Decode(const std::string& encoding, const test::Chunks& chunks) {
        decoder.SetEncoding(CHeaderBlock("content-transfer-encoding: " + encoding + "\r\n\r\n"));
        std::string bytes;
        for (const auto chunk : chunks) bytes += decoder.Decode(chunk);
        return bytes;
    }

    KWBChunkDecoder decoder;
};

TEST_F(ChunkDecoder, DecodesSoundAndMalformedBodies) {
    // Each base64 group of four stands alone: QQ==, QUI=, QQ=x and QUJD give A, AB, A and ABC,
    // while =QUJ gives three question marks and the D left over nothing. In quoted-printable, =G
    // gives G and =4G the byte FF.
    const struct {
        const char* encoding;
        const char* body;
        const char* bytes;
    } cases[] = {
        {"BASE64", "TWFueSBoYW5kcyBt\r\nYWtlI Gxp*Z2h0IHdvcmsu+/+/", "Many hands make light work.\xfb\xff\xbf"},
        {"base64", "=QUJD", "???"},
        {"base64", "QQ==QUI=QQ=xQUJD", "AABAABC"},
        {"base64 ", "QUJD", "QUJD"},
        {"quoted-printable", "a=\r\nb=\nc= d=\rxe_=4", "abcde_"},
        {"Quoted-Printable", "1=41=e9=_=G==41=4G", "1A\xe9 G=41\xff"},
        {"8bit", "=41", "=41"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.encoding, {c.body}), c.bytes) << c.body;
}

TEST_F(ChunkDecoder, GivesTheSameBytesHoweverTheBodyIsCut) {
    std::mt19937 random(1);
    for (int round = 0; round < 100; ++round) {
        const std::string body =
            test::RandomText(random, {"QUJDREVG", "4", "e", "/", "=", "=", "\r", "\n", " ", "_", "\xff"}, 40);
        for (const char* encoding : {"base64", "quoted-printable"}) {
            // The uncut body sets the expectation, so this shows that cuts change nothing, not
            // that the bytes are right.
            const std::string whole = Decode(encoding, {body});
            for (const auto& chunks : test::Chunkings(body)) {
                ASSERT_EQ(Decode(encoding, chunks), whole) << encoding << testing::PrintToString(chunks);
            }
        }
    }
}

}  // namespace
}  // namespace kwb

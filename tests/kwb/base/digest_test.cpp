/*
 * Checks the MD5, SHA-256 and RC4 code against known results. The digests are fed whole, in uneven
 * pieces and at a length that strains the bit counter, and are compared as hex or base64 text.
 */
#include "kwb/base/digest.hpp"

#include <gtest/gtest.h>

#include "kwb/base/hex.hpp"
#include "kwb/base/rc4.hpp"

namespace kwb {
namespace {

TEST(Digest, MatchesThePublishedVectors) {
    EXPECT_EQ(MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(KWBMD5::Compute("abc"), "kAFQmDzST7DWlj99KOF/cg==");
    // This text ends at its first NUL, so the seven bytes hash like the "abc" above.
    EXPECT_EQ(MD5Base64OfText({"abc\0def", 7}), "kAFQmDzST7DWlj99KOF/cg==");
    EXPECT_EQ(SHA256HexUpper("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(KWBSHA256::Compute(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

TEST(Digest, NeitherPiecesNorAnEarlyLookChangeTheResult) {
    const std::string million(1'000'000, 'a');
    KWBMD5 md5;
    KWBSHA256 sha256;
    // The pieces grow by one byte, starting with an empty one, so they cross block borders at
    // changing offsets; substr cuts the last one short.
    for (size_t done = 0, piece = 0; done < million.size(); done += piece++) {
        md5.Update(std::string_view(million).substr(done, piece));
        sha256.Update(std::string_view(million).substr(done, piece));
        // Asking for the result midway must leave the running state as it was.
        md5.Final();
    }
    EXPECT_EQ(md5.ByteCount(), million.size());
    EXPECT_EQ(ToHex(md5.FinalBytes()), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(ToHex(sha256.FinalBytes()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Digest, HasAFullBlockFromSixtyFourBytesOn) {
    KWBSHA256 digest;
    digest.Update(std::string(63, 'x'));
    EXPECT_FALSE(digest.HasFullBlock());
    digest.Update("x");
    EXPECT_TRUE(digest.HasFullBlock());
}

TEST(Digest, CountsLengthsBeyondThirtyTwoBits) {
    const std::string mebibyte(1 << 20, '\0');
    KWBSHA256 digest;
    // 512 MiB are 2^29 bytes or 2^32 bits, the first bit count that no longer fits 32 bits.
    for (int i = 0; i < 512; ++i) digest.Update(mebibyte);
    EXPECT_EQ(ToHex(digest.FinalBytes()), "9acca8e8c22201155389f65abbf6bc9723edc7384ead80503839f49dcc56d767");
}

TEST(RC4, MatchesThePublishedVector) {
    const uint8_t key[] = {'K', 'e', 'y'};
    EXPECT_EQ(ApplyRC4(key, "Plaintext"), "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
}

}  // namespace
}  // namespace kwb

#include "wire/primitives.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "wire/protocol_stream.hpp"
#include "wire/reply_stream.hpp"
#include "wire/reqio_exception.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

using namespace std::string_literals;

TEST(WirePrimitives, IntegersTravelBigEndian) {
    const std::string bytes = "\xFC\xF0\x01\x18\xFF\xFF\xFF\xFE\x87\x65\x43\x21"s;
    CProtocolStream out;
    WriteNetChar(out, -4);
    WriteNetByte(out, 0xF0);
    WriteNetUInt16(out, 280);
    WriteNetInt32(out, -2);
    WriteNetUInt32(out, 0x87654321);
    EXPECT_EQ(out.Unread(), bytes);

    CProtocolStream in(bytes + "\xFF\x00"s);
    EXPECT_EQ(ReadNetChar(in), -4);
    EXPECT_EQ(ReadNetByte(in), 0xF0);
    EXPECT_EQ(ReadNetUInt16(in), 280);
    EXPECT_EQ(ReadNetInt32(in), -2);
    EXPECT_EQ(ReadNetUInt32(in), 0x87654321);
    EXPECT_EQ(ReadNetInt16(in), -256);
}

TEST(WirePrimitives, TextsAreRotatedAndBlocksAreNot) {
    const std::string bytes =
        "\x00\x03\x0A\x0B\x4F"s
        "\x00\x00"s
        "\x00\x00\x00\x01\x0A"s
        "\x00\x00\x00\x02"
        "Aa"s;
    CProtocolStream out;
    WriteString16(out, "Aa\xE9");
    WriteString16(out, "");
    WriteString32(out, "A");
    WriteLengthPrefixedBlock(out, "Aa");
    EXPECT_EQ(out.Unread(), bytes);

    CProtocolStream in(bytes);
    EXPECT_EQ(ReadString16(in), "Aa\xE9");
    EXPECT_EQ(ReadString16(in), "");
    EXPECT_EQ(ReadString32(in), "A");
    EXPECT_EQ(ReadLengthPrefixedBlock(in), "Aa");
}

TEST(WirePrimitives, AHashTravelsUnrotatedBehindTheLengthOfItsValue) {
    const std::string bytes =
        "\x00\x01\x00\x0A"s
        "\x00\x00\x01"s
        "\x00\x02\x01\x01\x02"
        "Aa"s;
    CProtocolStream out;
    WriteOpenString(out, "A");
    WriteHashedString(out, "", 9);
    WriteHashedString(out, "Aa", 258);
    EXPECT_EQ(out.Unread(), bytes);

    CProtocolStream in(bytes);
    EXPECT_EQ(ReadEncodedString(in).text, "A");
    EXPECT_EQ(ReadEncodedString(in).valueLength, 0);
    const CResolverEncodedString hash = ReadEncodedString(in);
    EXPECT_TRUE(hash.hashed);
    EXPECT_EQ(hash.text, "Aa");
    EXPECT_EQ(hash.valueLength, 258);
}

TEST(WirePrimitives, AHeldBlockStaysInAnAnswerThatHasAnOwnerAndIsCopiedOutOfAnyOther) {
    const auto answer = std::make_shared<const std::string>(
        "\x00\x00\x00\x02"
        "Aa!"s);
    const struct {
        std::unique_ptr<QVStream> stream;
        bool inPlace;
    } cases[] = {{std::make_unique<CReplyStream>(*answer, answer), true},
                 {std::make_unique<CReplyStream>(*answer), false},
                 {std::make_unique<CProtocolStream>(*answer), false}};
    for (const auto& c : cases) {
        const HeldBytes held = ReadHeldBlock(*c.stream);
        EXPECT_EQ(held.bytes, "Aa");
        EXPECT_EQ(held.bytes.data() == answer->data() + 4, c.inPlace);
        EXPECT_EQ(held.owner == answer, c.inPlace);
        EXPECT_NE(held.owner, nullptr);
        EXPECT_EQ(c.stream->UnreadCount(), 1U);
    }

    const auto tooShort = std::make_shared<const std::string>(
        "\x00\x00\x00\x03"
        "Aa"s);
    CReplyStream stream(*tooShort, tooShort);
    EXPECT_THROW(ReadHeldBlock(stream), reqio_exception);
    EXPECT_EQ(stream.UnreadCount(), 0U);
}

TEST(WirePrimitives, AShortStreamFailsAndIsUsedUp) {
    const struct {
        std::string bytes;
        std::function<void(QVStream&)> read;
        uint32_t value;
    } cases[] = {
        {"", ReadNetUInt16, 0x80004005},
        {"abc", ReadNetUInt32, 0x80004005},
        {"\x00\x03xy"s, ReadString16, 0},
        {"\xFF\xFF\xFF\xFFxy", ReadString32, 0},
        {"\xFF\xFF\xFF\xFFxy", ReadLengthPrefixedBlock, 0},
        {"\x00\x03\x01\x00\x01xy"s, ReadEncodedString, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        CProtocolStream stream(c.bytes);
        try {
            c.read(stream);
            ADD_FAILURE();
        } catch (const reqio_exception& error) {
            EXPECT_EQ(error.Code(), 1026);
            EXPECT_EQ(error.Text(), "Internal I/O error occured");
            EXPECT_EQ(static_cast<uint32_t>(error.Value()), c.value);
        }
        EXPECT_EQ(stream.UnreadCount(), 0U);
    }
}

TEST(WirePrimitives, AnExactReadOfTooFewBytesIsAMalformedAnswer) {
    CProtocolStream stream("ab");
    char bytes[3] = {};
    try {
        stream.ReadExact(bytes, sizeof bytes);
        ADD_FAILURE();
    } catch (const reqio_exception& error) {
        EXPECT_EQ(error.Code(), -1);
        EXPECT_EQ(error.Text(), "Read from stream failed");
        EXPECT_EQ(error.Value(), 0);
    }

    CProtocolStream enough("abc");
    enough.ReadExact(bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "abc");
    EXPECT_EQ(enough.UnreadCount(), 0U);
}

TEST(WirePrimitives, WhatExceedsSixteenBitsIsCutWithoutBreakingTheFrame) {
    const std::string fits = std::string(65534, 'a') + "\n";
    CProtocolStream stream;
    WriteString16(stream, std::string(65536, 'x'));
    WriteLines16(stream, fits + "b\n");
    WriteLines16(stream, "first\r\n" + fits);
    WriteLines16(stream, "first\n" + fits.substr(5));  // one byte longer than fits
    WriteList16(stream, std::vector<uint8_t>(65537, 7), WriteNetByte);

    EXPECT_EQ(ReadString16(stream), std::string(65535, 'x'));
    EXPECT_EQ(ReadString16(stream), fits);
    EXPECT_EQ(ReadString16(stream), "first\r\n");
    EXPECT_EQ(ReadString16(stream), "first\n");
    EXPECT_EQ(ReadList16(stream, ReadNetByte).size(), 65535U);
    EXPECT_EQ(stream.UnreadCount(), 0U);
}

}  // namespace
}  // namespace VORNSDK

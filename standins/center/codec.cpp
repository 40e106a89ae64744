/*
 * Reads and writes the fields of the wire format, and encodes Base64. Numbers have their high byte
 * first; text has the bits of each byte rotated, left when written and right when read, while raw
 * bytes pass unchanged. The Reader consumes its view from the front, and the Writer appends and
 * returns itself for chaining.
 */
#include "standins/center/codec.hpp"

#include <bit>

namespace standin {
namespace {

constexpr int kTextRotation = 3;

}  // namespace

std::string Reader::Raw(size_t size) {
    // The other reads end up here, so this one check bounds them all.
    if (size > rest_.size()) throw MalformedRequest("the request ends inside a field");
    std::string bytes(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return bytes;
}

EncodedText Reader::Encoded() {
    const uint16_t size = U16();
    if (U8() == 0) return {Text(size)};
    // An empty hashed text carries no value length; Writer::Encoded leaves it out in the same
    // case.
    const uint16_t valueLength = size == 0 ? uint16_t{0} : U16();
    return {Raw(size), true, valueLength};
}

uint32_t Reader::Number(size_t width) {
    uint32_t value = 0;
    // The bytes 0x01 0x18 give 1 * 256 + 24 = 280. The cast keeps a byte above 127 from being
    // sign-extended over the higher ones.
    for (const char byte : Raw(width)) value = value << 8 | static_cast<uint8_t>(byte);
    return value;
}

std::string Reader::Text(size_t size) {
    std::string text = Raw(size);
    for (char& c : text) c = static_cast<char>(std::rotr(static_cast<uint8_t>(c), kTextRotation));
    return text;
}

Writer& Writer::Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

Writer& Writer::Encoded(const EncodedText& value) {
    U16(value.text.size()).U8(value.hashed);
    return value.hashed && !value.text.empty() ? U16(value.valueLength).Raw(value.text) : Text(value.text);
}

Writer& Writer::Number(size_t value, int width) {
    while (width-- > 0) bytes_ += static_cast<char>(value >> (8 * width));
    return *this;
}

Writer& Writer::Text(std::string_view text) {
    // 'A', 0x41, becomes 0x0A; a rotation loses no bits, so the Reader gets it back.
    for (const char c : text) bytes_ += static_cast<char>(std::rotl(static_cast<uint8_t>(c), kTextRotation));
    return *this;
}

std::string Base64(std::string_view bytes) {
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    uint32_t bits = 0;
    int pending = 0;
    for (const char byte : bytes) {
        // Old bits are pushed out at the top, and the mask below ignores those still there.
        bits = bits << 8 | static_cast<uint8_t>(byte);
        for (pending += 8; pending >= 6; pending -= 6) text += kDigits[bits >> (pending - 6) & 63];
    }
    // Fills the last digit with zero bits: "M" gives 'T' from its first six bits and 'Q' from the
    // other two, then "TQ==" with the padding.
    if (pending > 0) text += kDigits[bits << (6 - pending) & 63];
    while (text.size() % 4 != 0) text += '=';
    return text;
}

}  // namespace standin

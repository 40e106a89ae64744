#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The Center's side of the wire format. It shares no code with the engine's, so that a mistake cannot cancel out.
namespace standin {

struct MalformedRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A feature value: an open text, or the hash of one together with its length.
struct EncodedText {
    std::string text;
    bool hashed = false;
    uint16_t valueLength = 0;

    bool operator==(const EncodedText&) const = default;
};

// Reads big-endian fields off the front of a request. Throws MalformedRequest when the bytes run out.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return Number(4); }
    std::string Raw(size_t size);
    std::string Block() { return Raw(U32()); }
    std::string Text16() { return Text(U16()); }
    std::string Text32() { return Text(U32()); }
    EncodedText Encoded();

    std::string_view Rest() const { return rest_; }

private:
    uint32_t Number(size_t width);
    std::string Text(size_t size);

    std::string_view rest_;
};

// Builds a reply. Calls chain.
class Writer {
public:
    Writer& U8(size_t value) { return Number(value, 1); }
    Writer& U16(size_t value) { return Number(value, 2); }
    Writer& U32(size_t value) { return Number(value, 4); }
    Writer& Raw(std::string_view bytes);
    Writer& Block(std::string_view bytes) { return U32(bytes.size()).Raw(bytes); }
    Writer& Text16(std::string_view text) { return U16(text.size()).Text(text); }
    Writer& Text32(std::string_view text) { return U32(text.size()).Text(text); }
    Writer& Encoded(const EncodedText& value);

    const std::string& Bytes() const { return bytes_; }

private:
    Writer& Number(size_t value, int width);
    Writer& Text(std::string_view text);

    std::string bytes_;
};

std::string Base64(std::string_view bytes);

}  // namespace standin

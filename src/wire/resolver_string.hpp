#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wire/stream.hpp"

// Texts on the wire: a big-endian length, then the bytes, each rotated left by three bits. Failures are those of
// wire/primitives.hpp.
namespace VORNSDK {

std::string ReadString16(QVStream& stream);
// A longer text is cut to 65535 bytes.
void WriteString16(QVStream& stream, std::string_view text);
// The same for a block of lines: a longer one is cut after the last line feed that fits, so no half line travels.
void WriteLines16(QVStream& stream, std::string_view lines);

std::string ReadString32(QVStream& stream);
void WriteString32(QVStream& stream, std::string_view text);

// The form in which feature values travel: an open text, transformed like any other, or a hash, sent as it is.
struct CResolverEncodedString {
    std::string text;
    bool hashed = false;
    uint16_t valueLength = 0;  // Of the value that was hashed.
};

CResolverEncodedString ReadEncodedString(QVStream& stream);
// Both cut their text to 65535 bytes.
void WriteOpenString(QVStream& stream, std::string_view text);
void WriteHashedString(QVStream& stream, std::string_view hash, uint16_t valueLength);

}  // namespace VORNSDK

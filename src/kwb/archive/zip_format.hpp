#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kwb/base/little_endian.hpp"

// The records of a zip archive, as its format lays them out.
namespace kwb::zip {

inline constexpr std::string_view kLocalSignature = "PK\x03\x04";
inline constexpr std::string_view kEntrySignature = "PK\x01\x02";
inline constexpr std::string_view kEndSignature = "PK\x05\x06";
inline constexpr std::string_view kZip64EndSignature = "PK\x06\x06";
inline constexpr std::string_view kZip64LocatorSignature = "PK\x06\x07";
inline constexpr std::string_view kDescriptorSignature = "PK\x07\x08";

inline constexpr size_t kLocalSize = 30;
inline constexpr size_t kEntrySize = 46;
inline constexpr size_t kEndSize = 22;
inline constexpr size_t kZip64EndSize = 56;
inline constexpr size_t kZip64LocatorSize = 20;
// Readers look for the end record within the last 64 KiB and its own size: its comment is at most a byte shorter than
// that, and they allow a byte more behind it.
inline constexpr size_t kEndSearchSize = (64 << 10) + kEndSize;

inline constexpr uint16_t kEncryptedFlag = 1 << 0;
inline constexpr uint16_t kDescriptorFlag = 1 << 3;
inline constexpr uint16_t kUtf8Flag = 1 << 11;

inline constexpr uint16_t kStored = 0;
inline constexpr uint16_t kDeflated = 8;
inline constexpr uint16_t kBzip2 = 12;
inline constexpr uint16_t kAesEncrypted = 99;

inline constexpr uint16_t kZip64Field = 0x0001;
inline constexpr uint16_t kUnicodePathField = 0x7075;
inline constexpr uint16_t kAesField = 0x9901;

inline constexpr uint32_t kUnknown32 = 0xffffffff;

// The data of the first field with this id in a block of extra fields.
inline std::optional<std::string_view> FindExtraField(std::string_view block, uint16_t id) {
    for (size_t at = 0; block.size() - at >= 4;) {
        const size_t size = ReadLittleEndian<uint16_t>(block, at + 2);
        if (block.size() - at - 4 < size) break;
        if (ReadLittleEndian<uint16_t>(block, at) == id) return block.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

// The method that the AES field of an entry encrypted with AES names, or nothing where the field does not read: it
// gives a version of 1 or 2, the vendor "AE", a strength of 1 to 3 and the method, in seven bytes.
inline std::optional<uint16_t> AesMethod(std::string_view block) {
    const std::optional<std::string_view> field = FindExtraField(block, kAesField);
    if (!field || field->size() != 7 || field->substr(2, 2) != "AE") return std::nullopt;
    const uint16_t version = ReadLittleEndian<uint16_t>(*field, 0);
    const auto strength = static_cast<uint8_t>((*field)[4]);
    if (version < 1 || version > 2 || strength < 1 || strength > 3) return std::nullopt;
    return ReadLittleEndian<uint16_t>(*field, 5);
}

// Whether a block of extra fields reads whole: each field within the block, and behind the last at most three bytes of
// zeros, as tools that align stored data pad it. A zip reader may take a record whose block does not for damaged, and
// look for another directory.
inline bool ExtraFieldsAreWhole(std::string_view block) {
    size_t at = 0;
    while (block.size() - at >= 4) {
        const size_t size = ReadLittleEndian<uint16_t>(block, at + 2);
        if (block.size() - at - 4 < size) return false;
        at += 4 + size;
    }
    return block.substr(at).find_first_not_of('\0') == std::string_view::npos;
}

}  // namespace kwb::zip

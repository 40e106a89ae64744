#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kwb {

// Turns the compressed data of an entry into its content, step by step.
class ZipDecoder {
public:
    virtual ~ZipDecoder() = default;

    // Takes what it can of `input` and fills what it can of `output`, moving both on. Returns true once the stream has
    // ended. Throws KWBExcep where the data is damaged.
    virtual bool Decode(std::string_view& input, char*& output, size_t& room) = 0;

    // What a stream that fails may have cost beyond its input, in bytes of input that cost as much: a method that
    // decodes a whole block before it can tell that the block is damaged may have done that much work for nothing.
    virtual uint64_t CostOfFailure() const { return 0; }
};

// A decoder for a compression method other than storing, or none for one that is not read here: deflate and bzip2,
// which the zip libraries of the systems that the engine runs on read too.
std::unique_ptr<ZipDecoder> MakeZipDecoder(uint16_t method);

}  // namespace kwb

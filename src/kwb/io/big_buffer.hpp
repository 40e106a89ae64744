#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kwb/io/file.hpp"
#include "kwb/io/file_map.hpp"
#include "kwb/io/path.hpp"

namespace kwb {

// Collects a byte stream of unknown size: in memory up to a limit, and wholly in a private temporary file once it
// grows beyond. Where that file has no name that others could reach, nobody can cut it, and it is mapped. Where the
// folder cannot make such a file (on some network and user-space file systems), the content is read back into memory
// through the file's descriptor instead, so that a cut fails GetData and can never reach a reader as a signal. Every
// failure throws KWBAppExcep. Used by one thread at a time.
class KWBBigBuffer {
public:
    KWBBigBuffer(size_t memoryLimit, TempNaming spillNaming);

    // When the spill file cannot be created, the buffer keeps what it had. Once a write to that file has failed,
    // GetData fails too: a truncated content is never handed out.
    void Write(std::string_view bytes);

    // For a stream that announces its length: keeps up to `size` bytes in memory, in one allocation made now, unless
    // the content has already gone to the file.
    void Reserve(size_t size);

    // The whole content, valid until the next Write, Close or Clear. Throws when the spill file was cut short.
    std::string_view GetData();

    size_t Size() const { return IsSpilled() ? spilledSize_ : memory_.size(); }
    bool IsSpilled() const { return spillFile_.IsOpen(); }

    // Closes the spill file, which goes with its content. Content that is still in memory stays.
    void Close() noexcept;

    // Drops the content, wherever it is.
    void Clear() noexcept;

private:
    void CreateSpillFile();
    void WriteToSpillFile(std::string_view bytes);
    std::string ReadBack() const;

    size_t memoryLimit_;
    TempNaming spillNaming_;
    std::string memory_;
    CFile spillFile_;
    size_t spilledSize_ = 0;
    KWBFileMap map_;
    std::string readBack_;  // the content of a spill file that others can reach
};

}  // namespace kwb

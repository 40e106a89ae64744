#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kwb/io/path.hpp"

namespace kwb {

enum class FilePermissions {
    FromUmask,
    Private,  // 0600
};

// Owns one buffered stream. Every failure, and every read or write while closed, throws CFile::CException. There is
// no text mode. Used by one thread at a time. To replace a file that others may read, see CReplacingFile.
class CFile {
public:
    class CException : public std::runtime_error {
    public:
        CException(const std::string& message, int32_t error);

        int32_t Error() const { return error_; }
        std::string FullMessage() const;  // "fopen failed (2)"

    private:
        int32_t error_;
    };

    struct OpenFlags {
        bool write = false;
        bool binary = false;
    };

    CFile() = default;
    CFile(std::string_view path, const char* mode) { Open(path, mode); }

    // Each of these first drops a stream that is still open. `mode` is that of fopen; a directory is refused, and so
    // is anything but a plain file for reading alone. Neither waits for the other end of a FIFO.
    void Open(std::string_view path, const char* mode);
    void Open(std::string_view path, OpenFlags flags);

    // Creates a file under a fresh name, opens it for writing and reading, and returns its path. The caller deletes it.
    // A folder that was named to RemakeWhenGone is made again when it is gone.
    std::string CreateTemp(const TempNaming& naming, FilePermissions permissions = FilePermissions::Private);

    // Creates a private file in `naming.directory` that no name leads to, so that nobody else can cut or rewrite it,
    // and opens it for writing and reading. Where the file system cannot make such a file, it is created under a
    // fresh name that is deleted at once; such a file may still be reached by others (a network or user-space file
    // system keeps it under a hidden name), and IsUnreachable tells the two apart. The file is gone when it is closed.
    void CreateUnnamedTemp(const TempNaming& naming);

    // True for a file that CreateUnnamedTemp made without any name, which only this process can cut short.
    bool IsUnreachable() const { return stream_ && unreachable_; }

    // Throws when something written has not reached the file. Discard and the destructor close without a word.
    void Close();
    void Discard() noexcept;

    bool IsOpen() const { return stream_ != nullptr; }
    int Descriptor() const;        // -1 while closed
    int64_t ModifiedTime() const;  // seconds since 1970; 0 while closed

    // The read that meets the end of the file still gives a character, 0xFF; later ones give none.
    std::optional<char> ReadChar();

    // Reads up to LF into `line`, without the LF and one CR before it. False when the file ended first, which may
    // leave an unterminated last line in `line`; without `keepEmpty`, also false for an empty line.
    bool ReadLine(std::string& line, bool keepEmpty);

    // From the current position to the end.
    std::string ReadAll();

    // The same, for a file that can hold no more than `maxSize` bytes: a larger one is refused with EFBIG before any
    // memory is taken for it, and so is one that grows past it while it is read.
    std::string ReadAll(uint64_t maxSize);

    // Fills `buffer`, or less of it at the end of the file, and returns the number of bytes read.
    size_t ReadSome(std::span<char> buffer);

    // Fills `buffer` or throws.
    void ReadExactly(std::span<char> buffer);

    // Integers are stored little-endian, in the width of their type.
    template <std::integral T>
    T Read() {
        T value{};
        ReadExactly({reinterpret_cast<char*>(&value), sizeof value});
        return value;
    }
    template <std::integral T>
    void Write(T value) {
        Write(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
    }

    void Write(std::string_view bytes);

    // Adds CR LF and returns the number of bytes written: 0, without an exception, while closed.
    size_t WriteLine(std::string_view line);

    // Throws when this or any earlier write fell short.
    void Flush();

    // Goes back to the start, to read what was written. Throws as Flush does.
    void Rewind();

    // Flushes, and returns once what was written is on the disk: "fsync failed" otherwise.
    void SyncToDisk();

    // From now on every write goes to the end of the file, wherever others have cut it meanwhile. For files that are
    // only ever appended to. Throws "fcntl failed".
    void AppendOnly();

    // Both replace the target in one step, and leave it as it was when they fail.
    static void Copy(std::string_view from, std::string_view to);
    static void Move(std::string_view from, std::string_view to);

private:
    struct StreamCloser {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };

    std::FILE* OpenStream(const char* messageWhenClosed) const;
    [[noreturn]] void FailWrite();

    std::unique_ptr<std::FILE, StreamCloser> stream_;
    int writeError_ = 0;  // the errno of the first write that fell short
    bool unreachable_ = false;
};

// Throws CFile::CException, also for a file of more than `maxSize` bytes.
std::string ReadWholeFile(std::string_view path, uint64_t maxSize);

// The first `size` bytes of an open file, read through its descriptor from its start, whatever its stream's position.
// Where others can reach the file this is the safe way to hold its content: a file cut short while it is read gives
// the error ENODATA ("file cut short"), where a map of it would kill the process at the first page that is gone.
std::string ReadThroughDescriptor(int descriptor, uint64_t size);

}  // namespace kwb

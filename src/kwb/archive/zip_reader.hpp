#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kwb/io/file_map.hpp"

struct zip;
struct zip_file;

namespace kwb {

// Reads the entries of a zip file. Every failure throws KWBExcep. The file must not change meanwhile.
// For one thread at a time.
class ZipReader {
public:
    // One open entry. It must not outlive its reader.
    class Entry {
    public:
        // Returns the number of bytes read: 0 at the end.
        size_t Read(std::span<char> buffer);

    private:
        friend class ZipReader;

        struct Closer {
            void operator()(zip_file* file) const;
        };

        explicit Entry(zip_file* file) : file_(file) {}

        std::unique_ptr<zip_file, Closer> file_;
    };

    // Reads the archive through `descriptor`, which stays the caller's and must stay open while the reader lives.
    explicit ZipReader(int descriptor);

    // In the archive's order. Names come from outside: they may repeat, and may be any path.
    std::vector<std::string> ListEntries() const;
    // By position in that list, since a name would reach only the first entry that has it.
    Entry OpenContainedFile(uint64_t index);

private:
    struct Closer {
        void operator()(zip* archive) const;
    };

    zip* OpenMapped(int& code);

    // libzip reads the file from these two.
    KWBFileMap file_;
    std::string tail_;
    std::unique_ptr<zip, Closer> archive_;
};

}  // namespace kwb

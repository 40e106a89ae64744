#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kwb/io/file.hpp"

struct gzFile_s;

namespace VORNSDK::rules::ragel {

// The data file keeps its tables aligned: this many bytes of 0xFF, 1 to 4, follow a run of `size` single bytes.
constexpr size_t PaddingAfter(size_t size) { return 4 - size % 4; }

// Tables that would expand past kMaxRuleDataSize.
class TablesTooLarge : public std::runtime_error {
public:
    TablesTooLarge() : std::runtime_error("CCompress::DumpTables() - table too large") {}
};

// Expands the Center's compressed tables piece by piece, up to kMaxRuleDataSize in all. A file that is no gzip data is
// read as it stands. Every failure is a std::runtime_error, and TablesTooLarge past that size.
class CCompress {
public:
    // Reads from the present position of `descriptor`, which stays the caller's.
    explicit CCompress(int descriptor);

    // Writes the nine tables in the layout of the data file.
    void DumpTables(kwb::CFile& out);

private:
    struct Closer {
        void operator()(gzFile_s* file) const;
    };
    struct Shape {
        uint32_t count;
        uint32_t width;
    };

    Shape ReadShape();
    // Counts a table against the ceiling before any of it is written.
    void Admit(uint64_t expandedSize);
    void DumpNumberTable(kwb::CFile& out);
    void DumpCharTable(kwb::CFile& out);
    // The next bytes, of which `remaining` are still due; valid until the next call. `step` names the caller in errors.
    std::string_view ReadPiece(size_t remaining, const char* step);

    std::unique_ptr<gzFile_s, Closer> file_;
    std::string piece_;
    uint64_t expandedSize_ = 0;
};

}  // namespace VORNSDK::rules::ragel

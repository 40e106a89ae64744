#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kwb/base/string_map.hpp"

namespace kwb {

// The boundaries of the multiparts of one message that read their parts, so that a level can tell whether lines that
// begin with two dashes may end a part at any level. The levels below it then take the lines on its word, as long as
// no multipart has opened since it looked: the version says whether one has.
class OpenBoundaries {
public:
    void Open(std::string_view boundary);
    void Close(std::string_view boundary);
    // Grows whenever a boundary is opened; 0 until one has.
    uint64_t Version() const { return version_; }

    // Whether no line of `lines` that follows one of its line feeds is a delimiter line of an open boundary.
    bool NoneDelimits(std::string_view lines);
    // Whether the text of a line, without its line end, that begins with two dashes may be one.
    bool MayDelimit(std::string_view lineText) const;

private:
    bool IsOpen(std::string_view key) const;
    bool DelimitsAgain(std::string_view lines) const;
    static const char* LineEnd(const char* text, const char* end);
    static std::string_view LineText(const char* text, const char* lineEnd, const char* end);

    // By the boundary without its trailing blanks, which a delimiter line may add as well: so "x" and "x " share one.
    CStaticHashMap<uint32_t> counts_;
    size_t longest_ = 0;
    uint64_t version_ = 0;
    uintptr_t lastDelimiter_ = 0;  // where the last line that may delimit was found, if the bytes are still there
};

}  // namespace kwb

#pragma once

#include <string>
#include <vector>

namespace standin {

struct ZipEntry {
    std::string name;
    std::string content;
    bool deflated = true;
};

// The bytes of a zip archive. Written by hand, so that it takes any names, repeated ones too.
std::string MakeZip(const std::vector<ZipEntry>& entries);

}  // namespace standin

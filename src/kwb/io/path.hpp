#pragma once

#include <string>
#include <string_view>

namespace kwb {

// Views into the path, each cut to 255 characters.
struct PathParts {
    std::string_view drive;      // "C:"
    std::string_view directory;  // with its last separator
    std::string_view name;
    std::string_view extension;  // from the last '.' of the last component; ".zip" is all extension
};

// These three also take apart the names of attachments and archive entries, so both '/' and '\' separate.
PathParts SplitPath(std::string_view path);
std::string_view GetFileExtension(std::string_view path);
std::string GetFileNameFromPath(std::string_view path);

// Appends '/' unless the directory is empty or ends with one.
std::string WithTrailingSlash(std::string_view directory);
std::string JoinPath(std::string_view directory, std::string_view name);

// Where a temporary file goes and what its name looks like.
struct TempNaming {
    std::string directory = {};
    std::string prefix = {};
    std::string suffix = {};  // with or without its dot; may be empty
};

// <directory>/<prefix><hexadecimal digits>.<suffix>, different at each call. Creates nothing.
std::string MakeUniqueTempName(const TempNaming& naming);

}  // namespace kwb

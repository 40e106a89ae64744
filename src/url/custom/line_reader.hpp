#pragma once

#include <functional>
#include <string_view>

#include "kwb/http/file_access.hpp"
#include "kwb/io/file.hpp"

// The lines of a list or an index that say something: no empty ones, no comments, and none with its LF or CR LF. The
// last line needs no line end. Each line is a cancellation point.
namespace VORNSDK {

using LineVisitor = std::function<void(std::string_view line)>;

// Throws CFile::CException.
void ForEachLine(kwb::CFile& file, const LineVisitor& visit);
void ForEachLine(kwb::IFileAccess& source, const LineVisitor& visit);

}  // namespace VORNSDK

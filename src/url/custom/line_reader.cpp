/*
 * Passes the meaningful lines of a file or another source to a visitor, one at a time. The view is
 * valid only during the call, as the buffer behind it is reused.
 */
#include "url/custom/line_reader.hpp"

#include <string>

#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

void Offer(std::string_view line, const LineVisitor& visit) {
    kwb::CancellationPoint();
    // The CR goes before the test for emptiness, so a blank CR LF line is skipped too. A '#' marks
    // a comment only as the first character.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with('#')) visit(line);
}

}  // namespace

void ForEachLine(kwb::CFile& file, const LineVisitor& visit) {
    std::string line;
    while (file.ReadLine(line, /*keepEmpty=*/true)) Offer(line, visit);
    // A last line without a line end is still in the buffer when the loop stops; if nothing is
    // left, Offer skips it.
    Offer(line, visit);
}

void ForEachLine(kwb::IFileAccess& source, const LineVisitor& visit) {
    for (std::string line; source.ReadLine(line);) Offer(line, visit);
}

}  // namespace VORNSDK

#include "rules/common/local_file.hpp"

#include "kwb/io/file.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

// More than this many, and it is taken for some other kind of file.
constexpr int kMaxUnknownLines = 5;

LocalFileResult ReadLines(const std::string& path, const std::function<void(const RuleLine&)>& onLine) {
    kwb::CFile file(path, "rb");
    int unknownLines = 0;
    std::string text;
    for (bool more = true; more;) {
        kwb::CancellationPoint();
        more = file.ReadLine(text, true);
        if (text.empty()) continue;
        const RuleLine line(text);
        onLine(line);
        if (line.type == LineType::Unknown && ++unknownLines > kMaxUnknownLines) return LocalFileResult::WrongFormat;
    }
    return LocalFileResult::Read;
}

}  // namespace

LocalFileResult ReadLocalRuleFile(const std::string& path, const LoaderNames& names,
                                  const std::function<void(const RuleLine&)>& onLine) {
    LocalFileResult result = LocalFileResult::Failed;
    LoadRuleFile(path, names, [&] {
        // Opening a FIFO would block. A missing file goes on, to be traced as a file error.
        if (kwb::IsRegularFile(path) || !kwb::GetModifiedTime(path)) result = ReadLines(path, onLine);
    });
    return result;
}

}  // namespace VORNSDK

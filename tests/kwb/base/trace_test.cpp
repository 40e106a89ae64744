/*
 * Checks what reaches the trace channels, down to the single byte, by attaching readers to the
 * channels of this very process. A reader has to exist before a line is written in order to
 * receive it. The exceptions are tested along with it, since creating one writes a trace line
 * unless it is told not to.
 */
#include "kwb/base/trace.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "kwb/base/exceptions.hpp"
#include "tests/support/trace_reader.hpp"

namespace kwb {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

// A record is the byte 1, the process and thread ids as four bytes each with the lowest first,
// then the line, a newline and a NUL.
std::string Record(const std::string& line) {
    std::string record = "\x01";
    for (const uint32_t id : {getpid(), gettid()}) {
        for (int shift = 0; shift < 32; shift += 8) record += static_cast<char>(id >> shift);
    }
    return record + line + '\n' + '\0';
}

TEST(Trace, AReaderGetsTheBannerAndThenOneRecordPerLine) {
    KwbTrace("before anybody listens");
    test::TraceReader reader;
    KwbTrace("a%sc", "b");
    KwbTrace("abc\n");
    KwbTrace("%s", std::string(30000, 'x').c_str());

    const std::string program = std::filesystem::read_symlink("/proc/self/exe");
    // The line traced before the reader came is absent, a newline that the caller supplied is not
    // doubled, and long output is cut to 20479 characters.
    EXPECT_THAT(reader.Records(), ElementsAre(Record("KwbTrace Init: Process: " + program), Record("Hello"),
                                              Record("abc"), Record("abc"), Record(std::string(20479, 'x'))));
}

TEST(Trace, OnlyDiagnosticLinesReachTheSecondChannelAndTheCallback) {
    // Static, so that the lambda can reach it without a capture.
    static std::vector<std::pair<int, std::string>> logged;
    test::TraceReader trace;
    test::TraceReader diag(test::Writer::ThisProgram, kDiagChannelName);
    KwbSetTraceCallback([](int32_t level, const char* text) { logged.emplace_back(level, text); });
    KwbTrace("plain");
    KwbTraceDiag(7, "notable %d", 1);
    KwbSetTraceCallback(nullptr);

    EXPECT_THAT(trace.Text(), EndsWith("plain\nnotable 1\n"));
    EXPECT_EQ(diag.Text(), "Hello\nnotable 1\n");
    EXPECT_THAT(logged, ElementsAre(Pair(7, "notable 1")));
}

TEST(Trace, LeavesErrnoAloneWhenTheReaderHasGone) {
    { const test::TraceReader reader; }
    // A value that a failed write would not leave behind, so that a change shows.
    errno = EDOM;
    KwbTrace("lost");
    EXPECT_EQ(errno, EDOM);
    EXPECT_FALSE(IsTracing());
}

TEST(Exceptions, CarryTheSystemsTextAndTraceOnRequest) {
    test::TraceReader reader;
    EXPECT_STREQ(KWBApiExcep(EACCES).what(), "Permission denied");
    EXPECT_STREQ(KWBApiExcep(123456, Traced::No).what(), "API Error (123456)");
    EXPECT_EQ(KWBSocketExcep(EPIPE, Traced::No).Error(), 10054);

    EXPECT_THAT(reader.Text(), HasSubstr("KWBExcep: Error: Permission denied\n"));
    EXPECT_THAT(reader.Text(), Not(HasSubstr("123456")));
}

}  // namespace
}  // namespace kwb

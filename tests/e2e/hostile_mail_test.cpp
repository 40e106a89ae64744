#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/engine_fixture.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"
#include "tests/support/resident_memory.hpp"

// Mail whose shape would make a parser without bounds hold it whole, or many times over.
namespace test {
namespace {

std::string Repeat(std::string_view piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

std::string LongLink() { return MailAbout("a", {TextPart("http://" + Repeat("word/", 4'000'000), "html")}); }

std::string LongLineBehindParts() {
    std::string wrappers;
    for (int level = 0; level < 99; ++level) {
        const std::string boundary = std::to_string(level);
        wrappers += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
    }
    return wrappers + TextPart(Repeat("word ", 4'000'000));
}

// Messages attached one inside the other, each in 100 levels of parts whose headers hold a long line: each level of
// each message is once handed a copy of such a line.
std::string LongHeadersInNestedMessages() {
    const std::string pad = "X-Pad: " + std::string(9'000, 'p') + "\r\n";
    std::string head, tail;
    for (int message = 0; message < 10; ++message) {
        if (message > 0) head += "Content-Type: text/plain; name=m.eml\r\n\r\n";
        for (int level = 0; level < 100; ++level) {
            const std::string boundary = "m" + std::to_string(message) + "l" + std::to_string(level);
            head += pad + "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
            tail = "\r\n--" + boundary + "--\r\n" + tail;
        }
    }
    return head + TextPart("text") + tail;
}

using HostileMail = EngineFixture;

TEST_F(HostileMail, AddsLittleMemoryWhateverItsShape) {
    SKIP_WHERE_FREED_MEMORY_IS_KEPT();
    // What the engine may add while it reads one of these messages, of 20 MB but for the last, of 9 MB. Every level of
    // parts may hold the start of a long line, 256 KiB, and no more than that.
    const struct {
        const char* shape;
        std::string (*make)();
        double ceilingMegabytes;
    } cases[] = {
        {"a line that is one link", LongLink, 16},
        {"a line behind 99 levels of parts", LongLineBehindParts, 32},
        // 9 MB of headers that their levels keep, the room that all levels share, and what a level keeps when done.
        {"long header lines of nested messages", LongHeadersInNestedMessages, 33},
    };
    const Engine engine = Start();
    for (const auto& c : cases) {
        std::string mail = c.make();
        ResetResidentPeak();
        const double before = ResidentMegabytes();
        EXPECT_TRUE(Classify(engine, std::move(mail))) << c.shape;
        EXPECT_LT(PeakResidentMegabytes() - before, c.ceilingMegabytes) << c.shape;
    }
}

}  // namespace
}  // namespace test

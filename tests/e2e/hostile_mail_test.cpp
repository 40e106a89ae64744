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

using HostileMail = EngineFixture;

TEST_F(HostileMail, AddsLittleMemoryWhateverItsShape) {
    SKIP_WHERE_FREED_MEMORY_IS_KEPT();
    // Each of these messages is 20 MB; what the engine may add while it reads one. Every level of parts may hold
    // the start of a long line, 256 KiB, and no more than that.
    const struct {
        const char* shape;
        std::string (*make)();
        double ceilingMegabytes;
    } cases[] = {
        {"a line that is one link", LongLink, 16},
        {"a line behind 99 levels of parts", LongLineBehindParts, 32},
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

#include "kwb/mime/mime_events.hpp"

#include <gmock/gmock.h>

#include "kwb/mime/mime_parser.hpp"

#include <memory>
#include <random>

#include "tests/kwb/mime/line_by_line_events.hpp"
#include "tests/support/chunking.hpp"

namespace kwb {
namespace {

// What all levels of a nest of multiparts report, in order, and how much each level was given to search. A level may
// hand on several pieces at once, so the pieces are in order within each level, and the events across all of them.
struct Journal {
    std::string log;
    std::vector<std::string> byDepth;
    std::vector<size_t> searched;   // by depth: bytes of pieces that the level must read line by line
    std::vector<size_t> handedOn;   // by depth: pieces that the level is handed, each in a call of its own
    std::vector<std::string> body;  // the pieces of the bodies, as the rules see them
    size_t longestLines = 0;        // of the pieces that stand for several lines
    OpenBoundaries boundaries;      // of all levels, as the part scanner shares them
    DashLineIndex dashLines;        // of the chunk being read, where the levels look up their delimiters, if asked to
    size_t partsRead = SIZE_MAX;    // of each multipart; nobody reads the others, as beyond the part scanner's limits
};

// One level, which opens another for each of its parts, as the part scanner does.
template <typename Events, typename Self>
class Level : public Events {
public:
    Level(Journal& journal, size_t depth) : journal_(journal), depth_(depth) {}

protected:
    void OnHeaders(ptrdiff_t offset) override { Note('H', offset); }
    // Empty pieces carry nothing that a reader could see, and a run of pieces leaves them out.
    void NoteBody(std::string_view piece, ptrdiff_t offset) {
        if (piece.empty()) return;
        Note('B', offset, piece);
        journal_.body.emplace_back(piece);
    }
    void OnFirstBoundary(ptrdiff_t offset) override { Note('^', offset); }
    void OnPartBegin(ptrdiff_t offset) override {
        Note('[', offset);
        if (++parts_ <= journal_.partsRead) child_ = std::make_unique<Self>(journal_, depth_ + 1);
    }
    void OnPartEnd(ptrdiff_t offset) override {
        Finish();
        Note(']', offset);
    }
    void OnLastBoundary(ptrdiff_t offset) override { Note('$', offset); }
    void Finish() override {
        if (child_) child_->End();
        child_.reset();
    }

    void Note(char event, ptrdiff_t offset, std::string_view data = {}) {
        if (event == 'D' && data.empty()) return;
        const std::string entry =
            std::to_string(depth_) + event + std::to_string(offset) + "|" + std::string(data) + "|\n";
        if (event != 'D') journal_.log += entry;
        if (journal_.byDepth.size() <= depth_) journal_.byDepth.resize(depth_ + 1);
        journal_.byDepth[depth_] += entry;
    }
    void HandedOn() {
        if (journal_.handedOn.size() <= depth_ + 1) journal_.handedOn.resize(depth_ + 2);
        ++journal_.handedOn[depth_ + 1];
    }
    void Searched(std::string_view data) {
        if (journal_.searched.size() <= depth_ + 1) journal_.searched.resize(depth_ + 2);
        journal_.searched[depth_ + 1] += data.size();
    }

    Journal& journal_;
    const size_t depth_;
    std::unique_ptr<Self> child_;
    size_t parts_ = 0;
};

class Current final : public Level<KWBBaseMimeEvents, Current> {
public:
    Current(Journal& journal, size_t depth) : Level(journal, depth) {
        ShareBoundaries(journal.boundaries);
        ShareDashLines(journal.dashLines);
    }

private:
    // A piece of a run that stands for several came, when read line by line, in a call of its own.
    void OnBody(PieceRun body, ptrdiff_t offset) override {
        const bool several = body.cut == PieceRun::Cut::AtLineEnds;
        body.ForEachPiece([&](std::string_view piece) { NoteBody(piece, several ? 0 : offset); });
    }
    // Only what a level below reads is part of what the reader sees.
    void OnPartData(PieceRun data, PieceShape shape, uint64_t checkedAt) override {
        if (!child_) return;
        data.ForEachPiece([this](std::string_view piece) { Note('D', 0, piece); });
        if (shape == PieceShape::Lines || shape == PieceShape::LinesBeforeRun) {
            journal_.longestLines = std::max(journal_.longestLines, data.bytes.size());
        }
        // A bare line end is looked at as a whole, never searched; nor are lines looked at since the last multipart
        // opened.
        const bool stale = shape == PieceShape::NoOpenDelimiter && !journal_.boundaries.IsCurrent(checkedAt);
        if ((shape == PieceShape::Unknown || stale) && data.bytes != "\n" && data.bytes != "\r\n") {
            Searched(data.bytes);
        }
        HandedOn();
        child_->ProcessData(data.bytes, shape, checkedAt, data.cut);
    }
    bool PartsAreMultipart() const override { return child_ && child_->ReadsParts(); }
    bool PartIsRead() const override { return child_ != nullptr; }
};

class Earlier final : public Level<LineByLineMimeEvents, Earlier> {
public:
    using Level::Level;

private:
    void OnBody(std::string_view data, ptrdiff_t offset) override { NoteBody(data, offset); }
    void OnPartData(std::string_view data) override {
        if (!child_) return;
        Note('D', 0, data);
        child_->ProcessData(data);
    }
};

// With `indexed`, each chunk is indexed while it is read, as a walk does with the chunks of an attached message.
template <typename Top>
Journal Read(const ::test::Chunks& chunks, size_t partsRead = SIZE_MAX, bool indexed = false) {
    Journal journal;
    journal.partsRead = partsRead;
    Top top(journal, 0);
    for (const std::string_view chunk : chunks) {
        const DashLineIndex::Cover cover(journal.dashLines, indexed ? chunk : std::string_view());
        top.ProcessData(chunk);
    }
    top.End();
    return journal;
}

void ExpectSameAsLineByLine(const std::string& message, const std::vector<::test::Chunks>& chunkings,
                            size_t partsRead = SIZE_MAX, bool indexed = false) {
    for (const auto& chunks : chunkings) {
        const Journal current = Read<Current>(chunks, partsRead, indexed), earlier = Read<Earlier>(chunks, partsRead);
        ASSERT_EQ(current.log, earlier.log) << testing::PrintToString(chunks);
        ASSERT_EQ(current.byDepth, earlier.byDepth) << testing::PrintToString(chunks);
    }
    ASSERT_FALSE(chunkings.empty()) << message;
}

std::string Nest(size_t levels, std::string_view preamble = "") {
    std::string nest;
    for (size_t level = 0; level < levels; ++level) {
        const std::string boundary = "b" + std::to_string(level);
        nest += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n";
        nest += std::string(preamble) + "--" + boundary + "\r\n";
    }
    return nest;
}

// Cuts into blocks of one size, as a stream is read.
::test::Chunks Blocks(std::string_view text, size_t size) {
    ::test::Chunks chunks;
    for (size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
}

TEST(MimeEvents, HandsOnTheSamePiecesAtEveryDepthAsReadingLineByLine) {
    std::mt19937 random(7);
    for (int round = 0; round < 80; ++round) {
        const std::string message =
            Nest(1 + random() % 4, round % 2 ? "pre\n" : "") +
            ::test::RandomText(random,
                               {"\r\n", "\n", "\n", "\r", "text", "--", "-", "\n--b0\n", "\r\n--b1 \r\n",
                                "\n--b2--\r\n", "\n--b1--\n", "\r\n--b3\r\n", "\n--b0x\n", "\n\n",
                                "Content-Type: multipart/mixed; boundary=b4\n\n", "\n--b4\n", "\n--b4--\n"},
                               40);
        ExpectSameAsLineByLine(message, ::test::Chunkings(message));
    }
}

// What nobody reads is stepped over up to a line that may end a part, near or far.
TEST(MimeEvents, EndsThePartsThatNobodyReadsWhereReadingLineByLineDoes) {
    std::mt19937 random(11);
    const std::string far(300, 'y');
    for (int round = 0; round < 60; ++round) {
        const std::string message =
            Nest(1 + random() % 3, round % 2 ? "pre\n" : "") +
            ::test::RandomText(random,
                               {"\r\n", "\n", "\r", "text", "--", "\n--b0\n", "\r\n--b0 \r\n", "\n--b0--\r\n",
                                "\n--b0\r", "\n--b1\n", "\n--b1--\n", "\n--b2\r\n", "\n--b0x\n", "\n--b\n", "\n-b0\n",
                                far, "Content-Type: multipart/mixed; boundary=b3\n\n", "\n--b3\n", "\n--b3--\n"},
                               40);
        ExpectSameAsLineByLine(message, ::test::Chunkings(message), /*partsRead=*/round % 3);
    }
}

// A boundary borrowed from a quoted text may end in a CR. The CR of a line's CR LF is its line end all the same, so
// that "--a" and a CR LF end no part of "a\r", whether or not anybody reads the part.
TEST(MimeEvents, TakesTheCrBeforeALineFeedForTheLineEndInPartsThatNobodyReads) {
    std::string message = "Content-Type: multipart/mixed\r\n\r\nboundary=\"a\r\"\r\n--a\r\r\n";
    for (int part = 0; part < 3; ++part) message += "x\r\n--a\r\ny\r\n--a\r \r\n";
    message += "z\r\n--a\r--\r\n";
    for (const size_t partsRead : {0, 1, 2}) ExpectSameAsLineByLine(message, ::test::Chunkings(message), partsRead);
}

// Deep in a nest, the levels above hand on the delimiter lines of tiny parts among the lines that they hold back, in
// runs that stand for a piece a line; past the parts that are read, those lines end parts just as well.
TEST(MimeEvents, EndsTinyPartsThatNobodyReadsDeepInANestWhereReadingLineByLineDoes) {
    std::string parts;
    for (int part = 0; part < 40; ++part) {
        parts += part % 5 == 3 ? "\r\n--tx\r\n--t \t\r\n" : part % 5 == 4 ? "\nx\n--t\n" : "\r\nx\r\n--t\r\n";
    }
    const std::string message =
        Nest(12) + "Content-Type: multipart/mixed; boundary=t\r\n\r\n--t\r\n" + parts + "\r\nx\r\n--t-- \r\n";
    ExpectSameAsLineByLine(message, ::test::Chunkings(message), /*partsRead=*/2);
}

TEST(MimeEvents, HandsOnTheSamePiecesOfDeepNestsAndLongLines) {
    std::string lines;
    for (int line = 0; line < 60; ++line) lines += line % 7 ? "<p>words, more words</p>\r\n" : "--b3 is no delimiter\n";
    const std::string longLine(LineByLineMimeEvents::kMaxLineBytes + 100, 'x');
    // Wide lines that levels deep down hold back more of than they copy.
    std::string wideLines;
    for (int line = 0; line < 40; ++line) wideLines += std::string(2000 + line, 'w') + "\r\n";
    std::string blankLines;
    for (int line = 0; line < 3000; ++line) blankLines += line % 3 ? "\r\n" : "\n";
    const struct {
        std::string message;
        std::vector<size_t> blocks;
    } cases[] = {
        {Nest(40) + "\r\n" + lines + "\r\n--b39--\r\n" + lines + "--b12\r\n\r\n" + lines, {1, 2, 3, 7, 40, 4096}},
        {Nest(12) + "\n" + lines + longLine + "\r\n" + lines + longLine + "\r\n--b11\r\n", {4096, 65536}},
        {Nest(12) + lines + longLine + "\r", {4096, 100000}},
        {Nest(30) + "\r\n" + wideLines + lines + wideLines, {4096, 9000}},
        // Empty lines, each of which a level holds back as the start of a line with no text yet.
        {Nest(30) + "\r\n" + std::string(3000, '\n') + lines + blankLines + "--b29--\r\n" + blankLines, {4096, 1001}},
    };
    for (const auto& c : cases) {
        std::vector<::test::Chunks> chunkings{{c.message}};
        for (const size_t size : c.blocks) chunkings.push_back(Blocks(c.message, size));
        ExpectSameAsLineByLine(c.message, chunkings);
        ExpectSameAsLineByLine(c.message, chunkings, SIZE_MAX, /*indexed=*/true);
    }
}

// Each level searches only what the level outside could not vouch for, so that the depth adds no search of the text.
// Lines that begin with two dashes but delimit no level are vouched for too, and so are the lines that end parts of one
// deep level, to all levels but that one; the part that such a line begins is no multipart, and what reaches it counts
// as searched once more.
TEST(MimeEvents, SearchesTheTextOfADeepNestAboutOnce) {
    constexpr size_t kLevels = 99;
    std::string partsOfADeepLevel;
    while (partsOfADeepLevel.size() < 4000) partsOfADeepLevel += "--x\r\n";
    partsOfADeepLevel += "--b97\r\n\r\n";
    const struct {
        std::string_view line;
        size_t searchesOfTheText;
    } cases[] = {
        {"<p>Some words, and http://example.com/link</p>\r\n", 1},
        {"--x\r\n--b7 is no delimiter\r\n--b98--x\r\n", 1},
        {partsOfADeepLevel, 2},
    };
    for (const auto& c : cases) {
        std::string text;
        while (text.size() < 300'000) text += c.line;
        const std::string message = Nest(kLevels) + "\r\n" + text;

        const Journal journal = Read<Current>(Blocks(message, 4096));
        size_t searched = 0;
        for (const size_t bytes : journal.searched) searched += bytes;
        EXPECT_LT(searched, c.searchesOfTheText * message.size()) << c.line.substr(0, 40);
        // The innermost level got the text.
        EXPECT_NE(journal.log.find("\n99B0|" + std::string(c.line.substr(0, 3))), journal.log.npos) << c.line;
    }
}

std::string MultipartHeader(const std::string& boundary) {
    return "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
}

std::string NestOf(const std::vector<std::string>& boundaries) {
    std::string nest;
    for (const std::string& boundary : boundaries) nest += MultipartHeader(boundary) + "--" + boundary + "\r\n";
    return nest;
}

// Draws the lines of random messages for the tests that compare readings of them.
struct RandomLines {
    std::mt19937 random;
    const std::vector<std::string> boundaries;

    template <class Items>
    const auto& Pick(const Items& from) {
        return from[random() % from.size()];
    }
    const std::string& Boundary() { return Pick(boundaries); }
    // Up to 59 lines, each of one of `kinds` kinds drawn alike: text, a header that opens a multipart, what `special`
    // gives, and for all further kinds a line of two dashes that `dashLine` gives.
    template <class Special, class DashLine>
    std::string Draw(int kinds, Special special, DashLine dashLine, const std::vector<std::string_view>& lineEnds) {
        std::string lines;
        for (size_t line = 0, count = random() % 60; line < count; ++line) {
            const unsigned kind = random() % kinds;
            lines += kind == 0 ? "text" : kind == 1 ? MultipartHeader(Boundary()) : kind == 2 ? special() : dashLine();
            lines += Pick(lineEnds);
        }
        return lines;
    }
};

// Boundaries that differ in their trailing blanks alone nest as deep as they like, none being the start of another's
// delimiter line, and a line of two dashes and the boundary without blanks may delimit a part of each but delimits
// none. However many levels search it, the lines around it are looked at about once.
TEST(MimeEvents, LooksAtTheLinesOfADeepNestOfOneBoundaryAboutOnce) {
    std::string nest;
    for (int level = 0; level < 40; ++level) {
        std::string boundary = "a";
        for (int bit = 6; bit >= 0; --bit) boundary += (level >> bit) & 1 ? '\t' : ' ';
        // A boundary borrowed from the headers keeps its blanks.
        nest += "Content-Type: multipart/mixed\r\nX-Note: boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n";
    }
    std::string text;
    while (text.size() < 300'000) {
        for (int line = 0; line < 800; ++line) text += "--x\r\n";
        text += "--a\r\n";
    }
    const std::string message = nest + "\r\n" + text;

    const Journal journal = Read<Current>(Blocks(message, 4096));
    EXPECT_LT(journal.boundaries.BytesLookedAt(), 2 * message.size());
    EXPECT_NE(journal.log.find("\n40B0|--x"), journal.log.npos);
    ExpectSameAsLineByLine(message, {Blocks(message, 4096)});
}

// A look spares the searches of the levels below the one that looks, so none is made where only the multipart of the
// part would search: tiny parts inside one other multipart cost what they would on their own.
TEST(MimeEvents, LooksAtNoLinesWhereOnlyTheMultipartOfThePartReadsThem) {
    std::string parts;
    for (int part = 0; part < 2000; ++part) parts += "\r\nx\r\n--t\r\n";
    const std::string message = Nest(1) + "Content-Type: multipart/mixed; boundary=t\r\n\r\n--t\r\n" + parts;

    const Journal journal = Read<Current>(Blocks(message, 4096));
    EXPECT_EQ(journal.boundaries.BytesLookedAt(), 0u);
    ExpectSameAsLineByLine(message, {Blocks(message, 4096), Blocks(message, 7)});
}

// Three nests of 99 levels, each waiting for a line of 300,000 bytes, would keep 74 MB: all levels together keep at
// most 16 MiB, and levels that may not keep theirs hand on what they have, so that the innermost parts still get every
// byte.
TEST(MimeEvents, KeepsOfUnfinishedLinesAtMostSixteenMebibytesOverAllLevels) {
    const std::string line(300'000, 'x');
    const std::string message = Nest(99) + "\r\n" + line;
    const size_t before = KWBBaseMimeEvents::HeldBytes();
    std::vector<Journal> journals(3);
    std::vector<std::unique_ptr<Current>> nests;
    for (Journal& journal : journals) nests.push_back(std::make_unique<Current>(journal, 0));
    for (const std::string_view block : Blocks(message, 4096)) {
        for (const auto& nest : nests) nest->ProcessData(block);
    }
    const double heldMiB = static_cast<double>(KWBBaseMimeEvents::HeldBytes() - before) / (1 << 20);
    EXPECT_GT(heldMiB, 12);
    EXPECT_LT(heldMiB, 17);
    for (size_t nest = 0; nest < nests.size(); ++nest) {
        nests[nest]->End();
        std::string body;
        for (const std::string& piece : journals[nest].body) body += piece;
        EXPECT_TRUE(body == line) << nest << ": " << body.size() << " bytes, " << journals[nest].body.size()
                                  << " pieces";
    }
    nests.clear();
    EXPECT_EQ(KWBBaseMimeEvents::HeldBytes(), before);
}

// The part scanner, whose deeper levels wait on the heap, as the rules see a part.
struct BodyPieces final : KWBMimeParser {
    void OnBodyData(std::string_view data, ptrdiff_t) override {
        if (!data.empty()) pieces.emplace_back(data);
    }
    void OnDecodedData(std::string_view) override {}
    std::vector<std::string> pieces;
};

// Through the part scanner, whose deeper levels wait while those above read on, each leaf gets the pieces of reading
// line by line.
void ExpectSameBodyAsLineByLine(const std::vector<::test::Chunks>& chunkings) {
    for (const auto& chunks : chunkings) {
        BodyPieces parser;
        parser.Root().Begin();
        for (const std::string_view chunk : chunks) parser.Root().ProcessData(chunk);
        parser.Root().End();
        ASSERT_EQ(parser.pieces, Read<Earlier>(chunks).body) << testing::PrintToString(chunks).substr(0, 2000);
    }
}

TEST(MimeEvents, GivesTheInnermostPartOfADeepNestThePiecesOfReadingLineByLine) {
    std::string lines;
    for (int line = 0; line < 400; ++line) {
        lines += line % 11 ? "<p>words, more words</p>" + std::string(line % 5, 'x') + (line % 3 ? "\r\n" : "\n")
                           : "--b7 is no delimiter\r\n";
    }
    const std::string message = Nest(40) + "\r\n" + lines + std::string(3000, 'y') + "\r\n" + lines;
    std::vector<::test::Chunks> chunkings;
    for (const size_t size : {1, 7, 40, 333, 4096}) chunkings.push_back(Blocks(message, size));
    ExpectSameBodyAsLineByLine(chunkings);
}

// Each level holds back the last line of a piece until the next piece shows how it ends, so that deep inside a nest the
// lines held back by the levels outside come one by one. They go on together, so that more text costs no multipart
// more pieces than it costs the outermost one; the innermost part, read as rules see it, gets two pieces a line.
TEST(MimeEvents, HandsMoreTextOfADeepNestOnInNoMorePiecesAtDepth) {
    constexpr size_t kLevels = 99;
    for (const std::string_view line : {"<p>Some words, and http://example.com/link</p>\r\n", "\r\n", "\n", "--x\r\n",
                                        "--b50--x\n", "--b50 --\r\n"}) {
        std::string text;
        while (text.size() < 300'000) text += line;
        const auto piecesByDepth = [&](const std::string& body) {
            return Read<Current>(Blocks(Nest(kLevels) + "\r\n" + body, 4096)).handedOn;
        };
        const std::vector<size_t> once = piecesByDepth(text), twice = piecesByDepth(text + text);

        ASSERT_EQ(twice.size(), kLevels + 1);
        const size_t outermost = twice[1] - once[1];
        EXPECT_GE(outermost, text.size() / 4096);  // one or more for each block
        for (size_t depth = 2; depth < kLevels; ++depth) {
            ASSERT_LE(twice[depth] - once[depth], outermost + 2) << testing::PrintToString(line) << depth;
        }
    }
}

// The same where the lines held back end parts of a multipart at the bottom of the nest: the levels above it take its
// delimiters on the word of one look, and hold them back with the other lines.
TEST(MimeEvents, HandsTinyPartsDeepInANestOnInNoMorePiecesAtDepth) {
    constexpr size_t kLevels = 99;
    const auto piecesByDepth = [&](size_t parts) {
        std::string body = "Content-Type: multipart/mixed; boundary=t\r\n\r\n--t\r\n";
        for (size_t part = 0; part < parts; ++part) body += "\r\nx\r\n--t\r\n";
        return Read<Current>(Blocks(Nest(kLevels) + body, 4096)).handedOn;
    };
    const std::vector<size_t> once = piecesByDepth(30'000), twice = piecesByDepth(60'000);
    const size_t outermost = twice[1] - once[1];
    EXPECT_GE(outermost, 300'000 / 4096);
    for (size_t depth = 2; depth < kLevels; ++depth) {
        ASSERT_LE(twice[depth] - once[depth], outermost + 2) << depth;
    }
}

// Every level copies the lines that it holds back, so wide lines in wide chunks must not make it hold more.
TEST(MimeEvents, HoldsBackAtMostSixteenKibibytesOfLinesAtALevel) {
    std::string text;
    while (text.size() < 400'000) text += std::string(2000, 'w') + "\r\n";
    const Journal journal = Read<Current>(Blocks(Nest(40) + "\r\n" + text, 65536));
    EXPECT_GT(journal.longestLines, 0U);
    EXPECT_LE(journal.longestLines, 16U * 1024);
}

// Where the look of a level above may not be trusted, or where it must find that a line delimits some level: each line
// in the midst of lines of two dashes that delimit none. The nest comes first, so that the levels below trust what the
// first looks at.
TEST(MimeEvents, EndsPartsAtTheLinesOfTwoDashesThatDelimitSomeLevel) {
    const std::string dashLines = "--x\r\n--ab-\r\n--abcd\r\n--a-x\r\n--o-\r\n--d-\r\n--b1 x\r\n";
    const std::string prefixes = NestOf({"a", "ab", "a-", "a--", "abc"});
    // A boundary that a multipart without one borrows from its surroundings keeps its blanks.
    const std::string blanksAndDashes = NestOf({"o"}) +
                                        "Content-Type: multipart/mixed\r\nX-Note: boundary=\"t \"\r\n\r\n--t \r\n" +
                                        NestOf({"d--", "i"});
    const std::string longDashLine = "--b5" + std::string(KWBBaseMimeEvents::kMaxLineBytes + 10, ' ');
    const struct {
        std::string nest, line;
    } cases[] = {
        // A multipart opened inside, behind lines that were looked at.
        {Nest(20), "Content-Type: multipart/mixed; boundary=x\r\n\r\n" + dashLines + "--x\r\n" + dashLines + "--x--"},
        // Boundaries that begin one another.
        {prefixes + "\r\n", "--a---"},
        {prefixes + "\r\n", "--abc--"},
        {prefixes + "\r\n", "--ab"},
        // A line that closes a level and would begin a part of a multipart below it, whose preamble it is in.
        {NestOf({"b", "a"}) + "Content-Type: multipart/mixed; boundary=\"a--\"\r\n\r\n", "--a--"},
        // Delimiters of levels above and below.
        {Nest(30) + "\r\n", "--b3"},
        {Nest(30) + "\r\n", "--b28--"},
        // Blanks and dashes behind a delimiter, and boundaries that end with them.
        {blanksAndDashes + "\r\n", "--o \t"},
        {blanksAndDashes + "\r\n", "--t "},
        {blanksAndDashes + "\r\n", "--t --\t"},
        {blanksAndDashes + "\r\n", "--d----"},
        {blanksAndDashes + "\r\n", "--i-- "},
        // A long line, a delimiter only where a chunk holds it whole.
        {Nest(12) + "\r\n", longDashLine},
    };
    for (const auto& c : cases) {
        const std::string body = dashLines + c.line + "\r\n" + dashLines;
        const std::string message = c.nest + body;
        SCOPED_TRACE(message.substr(0, 1000));
        // Whole, and with the line at the start of a chunk, where a level holds it back to go on with the run.
        const std::string_view bodyView = body;
        std::vector<::test::Chunks> chunkings{
            {message}, {c.nest, bodyView.substr(0, dashLines.size()), bodyView.substr(dashLines.size())}};
        for (const size_t size : {1, 7, 40, 4096, 300'000}) {
            ::test::Chunks& chunks = chunkings.emplace_back(::test::Chunks{c.nest});
            for (const std::string_view block : Blocks(body, size)) chunks.push_back(block);
        }
        ExpectSameAsLineByLine(message, chunkings);
        ExpectSameAsLineByLine(message, chunkings, SIZE_MAX, /*indexed=*/true);
        ExpectSameBodyAsLineByLine(chunkings);
    }
}

// Random nests of boundaries that begin and end one another, with random lines of two dashes, multiparts that open
// inside, and random cuts: a level that trusts a stale or wrong look at its lines hands on other pieces. In the later
// rounds one line of a boundary of the nest comes again and again among lines of two dashes that delimit none, so that
// the levels of the other boundaries take the lines on the word of a look.
TEST(MimeEvents, HandsOnTheSamePiecesAsReadingLineByLineWhateverTheNestAndTheLinesOfTwoDashes) {
    RandomLines draw{std::mt19937(11), {"a", "ab", "a-", "a--", "b", "a ", "ab\t", "-"}};
    const std::vector<std::string> suffixes = {"", "", "--", " ", "--\t", "x", "---"};
    const std::vector<std::string> delimitingNone = {"q", "x-"};
    std::mt19937& random = draw.random;
    for (int round = 0; round < 600; ++round) {
        std::vector<std::string> nest;
        for (size_t level = 0, levels = 1 + random() % 40; level < levels; ++level) nest.push_back(draw.Boundary());
        const std::string oneLine = round < 300 ? "" : draw.Pick(nest) + draw.Pick(suffixes);
        const auto longLine = [&] {
            return std::string(random() % 40 ? 30 : KWBBaseMimeEvents::kMaxLineBytes + 5, 'x');
        };
        const auto dashLine = [&] {
            if (!oneLine.empty() && random() % 3 == 0) return "--" + oneLine;
            return "--" + draw.Pick(oneLine.empty() ? draw.boundaries : delimitingNone) + draw.Pick(suffixes);
        };
        std::string message = NestOf(nest) + (random() % 2 ? "\r\n" : "\n");
        message += draw.Draw(8, longLine, dashLine, {"\r\n", "\n", "\r", "\r\n\r\n"});
        SCOPED_TRACE(message.substr(0, 2000));
        std::vector<::test::Chunks> chunkings{{message}};
        for (const size_t longest : {2, 9, 300, 5000}) {
            if (longest < 9 && message.size() > 20'000) continue;
            ::test::Chunks& chunks = chunkings.emplace_back();
            for (size_t at = 0; at < message.size(); at += chunks.back().size()) {
                chunks.push_back(std::string_view(message).substr(at, random() % (longest + 1)));
            }
        }
        ExpectSameAsLineByLine(message, chunkings);
        ExpectSameBodyAsLineByLine(chunkings);
    }
}

// What a message is made of, as the part scanner reports it, with the bodies of its leaves joined.
struct Structure final : KWBMimeParser {
    void OnMessageBegin(const MimeEntity&, ptrdiff_t) override { log += "<M"; }
    void OnMessageEnd() override { log += "M>"; }
    void OnPartBegin(const MimeEntity&, ptrdiff_t) override { log += "<P"; }
    void OnPartEnd() override { log += "P>"; }
    void OnEmbeddedMessage() override { log += "E"; }
    void OnMultipartPartBegin(const MimeEntity& multipart, ptrdiff_t) override {
        log += "[" + multipart.contentType.boundary;
    }
    void OnMultipartPartEnd(const MimeEntity& multipart, ptrdiff_t) override {
        log += multipart.contentType.boundary + "]";
    }
    void OnBodyData(std::string_view data, ptrdiff_t) override { log += data; }
    void OnDecodedData(std::string_view) override {}
    std::string log;
};

// Embedded messages open multiparts in the same walk as the message around them, so that their boundaries count among
// those that the levels outside look at. Wherever the input is cut, the same parts end at the same lines.
TEST(MimeEvents, EndsTheSamePartsOfEmbeddedMessagesWhereverTheInputIsCut) {
    RandomLines draw{std::mt19937(3), {"a", "ab", "a-", "b", "a "}};
    std::mt19937& random = draw.random;
    const std::string embedded = "Content-Type: message/rfc822\r\n\r\n";
    for (int round = 0; round < 400; ++round) {
        std::string message;
        for (size_t level = 0, levels = 1 + random() % 40; level < levels; ++level) {
            const std::string& boundary = draw.Boundary();
            if (random() % 3 == 0) message += embedded;
            message += MultipartHeader(boundary) + "--" + boundary + "\r\n";
        }
        const auto dashLine = [&] {
            return "--" + draw.Boundary() +
                   std::string(draw.Pick(std::vector<std::string_view>{"", "", "--", " ", "x"}));
        };
        message += "\r\n" + draw.Draw(7, [&] { return embedded; }, dashLine, {"\r\n", "\n", "\r\n\r\n"});
        const auto read = [&](size_t longest) {
            Structure parser;
            parser.Root().Begin();
            for (size_t at = 0, size = 0; at < message.size(); at += size) {
                size = longest == 0 ? message.size() : random() % (longest + 1);
                parser.Root().ProcessData(std::string_view(message).substr(at, size));
            }
            parser.Root().End();
            return parser.log;
        };
        const std::string whole = read(0);
        for (const size_t longest : {1, 2, 9, 300}) ASSERT_EQ(read(longest), whole) << round << "\n" << message;
    }
}

}  // namespace
}  // namespace kwb

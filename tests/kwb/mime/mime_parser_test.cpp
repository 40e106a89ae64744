#include "kwb/mime/mime_parser.hpp"

#include <gmock/gmock.h>
#include <malloc.h>

#include "kwb/base/ascii.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/mime/run_of_pieces_joiner.hpp"
#include "tests/support/chunking.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/trace_reader.hpp"

namespace kwb {
namespace {

using testing::ElementsAre;

// Writes the events as one text: M(type) ... M. and P(type) ... P. around the decoded bytes of messages and parts,
// ^ [ ] $ for the delimiters, and @ for an embedded message.
struct Recorder : KWBMimeParser {
    using KWBMimeParser::KWBMimeParser;

    void OnMessageBegin(const MimeEntity& entity, ptrdiff_t) override { Begin("M", entity); }
    void OnMessageEnd() override { log += "M."; }
    void OnPartBegin(const MimeEntity& entity, ptrdiff_t) override { Begin("P", entity); }
    void OnPartEnd() override { log += "P."; }
    void OnPreambleEnd(const MimeEntity&, ptrdiff_t position) override { Delimit('^', position); }
    void OnMultipartPartBegin(const MimeEntity&, ptrdiff_t position) override { Delimit('[', position); }
    void OnMultipartPartEnd(const MimeEntity&, ptrdiff_t position) override { Delimit(']', position); }
    void OnEpilogue(const MimeEntity&, ptrdiff_t position) override { Delimit('$', position); }
    void OnEmbeddedMessage() override { log += '@'; }
    void OnDecodedData(std::string_view data) override { log += pieces.emplace_back(data); }

    void Begin(const std::string& kind, const MimeEntity& entity) {
        log += kind + "(" + entity.contentType.subtype + ")";
        headerText = entity.headers.Text();
    }
    void Delimit(char mark, ptrdiff_t position) {
        log += mark;
        positions.push_back(position);
    }
    Recorder& Parse(const test::Chunks& chunks) {
        Root().Begin();
        for (const auto chunk : chunks) Root().ProcessData(chunk);
        Root().End();
        return *this;
    }

    std::string log;
    std::string headerText;
    std::vector<std::string> pieces;
    std::vector<ptrdiff_t> positions;
};

std::string Events(std::string_view message) { return Recorder().Parse({message}).log; }

std::string Repeat(std::string_view text, int count) {
    std::string repeated;
    while (count-- > 0) repeated += text;
    return repeated;
}

const std::string kMixed = "Content-Type: multipart/mixed; boundary=b\n\n";
const std::string kAlternative = "Content-Type: multipart/alternative; boundary=Alt\n\n";
const std::string kEmbedded = "Content-Type: message/rfc822\n\n";

// Levels of parts whose frames take more than the stack that the levels calling each other directly may, and few enough
// to hold an embedded message.
constexpr int kBeyondDirectCalls = 48;

TEST(MimeParser, ReportsTheStructure) {
    const struct {
        std::string message;
        std::string events;
    } cases[] = {
        {"Content-Type: Text/Plain\r\n\r\nbody\r\n", "M(plain)body\r\nM."},
        {"Subject: the header never ends\n", ""},
        {kMixed + "preamble\n--b--\n--b \t\r\n\r\none\r\n--bx\r\n--B\r\n\r\n--b\n\ntwo\n--b-- \nepilogue\n--b\n\nx\n",
         "M(mixed)^[P()one\r\n--bx\r\n--B\r\nP.][P()twoP.]$M."},
        {kMixed + "--b\n--b\nA: no empty line\n\n--b--\n", "M(mixed)^[][]$M."},
        {kMixed + "--b\n\na\rb\n--b--\n", "M(mixed)^[P()a\rbP.]$M."},
        {kMixed + "--b\n" + kAlternative + "--Alt\nContent-Type: text/html\n\nx\n--Alt--\n\n--b--\n",
         "M(mixed)^[^[P(html)xP.]$]$M."},
        {kMixed + "--b\n" + kAlternative + "--Alt\n\nx\n--Alt--\n--b--\n", "M(mixed)^[^[P()xP.]$M."},
        {kMixed + "--b\nContent-Transfer-Encoding: base64\n\nSGk=\nQ\n--b\n\nSGk=\n--b--\n",
         "M(mixed)^[P()HiP.][P()SGk=P.]$M."},
        // Cut off inside a part.
        {kMixed + "--b\n\none\ntwo", "M(mixed)^[P()one\ntwoP."},
        {kMixed + "--b\n\none\n--b--\r", "M(mixed)^[P()oneP."},
        {kEmbedded + "Content-Type: text/plain\n\ninner", "@M(plain)innerM."},
        {"Content-Transfer-Encoding: base64\nContent-Type: message/partial\n\nQTogMQoKaW5uZXI=\n", "@M()innerM."},
        {kMixed + "--b\nContent-Type: text/rfc822-headers\n\nA: 1\n--b--\n", "M(mixed)^[P(rfc822-headers)@A: 1P.]$M."},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.message), c.events) << c.message;
}

TEST(MimeParser, GivesTheSameEventsHoweverTheMessageIsCut) {
    std::mt19937 random(1);
    for (int round = 0; round < 150; ++round) {
        const std::string message = kMixed + "--b\r\n" +
                                    test::RandomText(random,
                                                     {"\r\n", "\r\n", "\n", "\n", "\r", "text", "=4", "-", "\n--b\n",
                                                      "\r\n--b \r\n", "--b--", "\n--Alt\r\n", "\n--Alt--", kAlternative,
                                                      kEmbedded, "Content-Transfer-Encoding: quoted-printable\n"},
                                                     30);
        const std::string whole = Events(message);
        for (const auto& chunks : test::Chunkings(message)) {
            ASSERT_EQ(Recorder().Parse(chunks).log, whole) << testing::PrintToString(chunks);
        }
    }
}

TEST(MimeParser, KeepsThePiecesAndOffsetsThatRulesSee) {
    Recorder recorder;
    recorder.Parse({kMixed, "--b\n\n1\n2\n3", "3\n4\n5\n--", "b\n\n\n--b--\n"});
    // The last, empty piece is all that an empty attachment gets.
    EXPECT_THAT(recorder.pieces, ElementsAre("1\n2", "\n", "33", "\n4\n5", ""));
    EXPECT_THAT(recorder.positions, ElementsAre(4, 4, -2, 2, 4, 4));
}

TEST(MimeParser, StopsAfterTheHeaderOnceWhenAsked) {
    Recorder recorder(true);
    recorder.Root().ProcessData("A: 1\r\n\r");
    EXPECT_EQ(recorder.BodyStart(), 0u);
    recorder.Root().ProcessData("\nbody");
    EXPECT_EQ(recorder.BodyStart(), 1u);
    recorder.Root().ProcessData("body");
    recorder.Root().ProcessData(" and an unfinished line");
    EXPECT_EQ(recorder.Parse({"B: 2\n\nnext"}).log, "M()body and an unfinished lineM()nextM.");
    EXPECT_EQ(recorder.headerText, "B: 2\n\n");
}

TEST(MimeParser, CutsAnOverlongHeaderAndStillFindsItsEnd) {
    test::TraceReader trace;
    for (const size_t size : {9998, 9999, 10000, 12000}) {
        const std::string message = "A: " + std::string(size - 5, 'a') + "\r\n\r\nbody";
        Recorder recorder;
        EXPECT_EQ(recorder.Parse({message}).log, "M()bodyM.") << size;
        EXPECT_EQ(recorder.headerText, message.substr(0, 10000)) << size;
        EXPECT_EQ(Contains(trace.Text(), "headers accumulated are too large, skipping..."), size > 9998);
    }
}

TEST(MimeParser, DropsWhatLiesBeyondTheLevelLimits) {
    EXPECT_EQ(Events(kMixed + Repeat("--b\n\nx\n", 150) + "--b--\n"),
              "M(mixed)^" + Repeat("[P()xP.]", 100) + Repeat("[]", 50) + "$M.");
    EXPECT_EQ(Events(Repeat(kEmbedded, 51) + "\nx"), Repeat("@", 51) + "M()xM.");
    EXPECT_EQ(Events(Repeat(kEmbedded, 52) + "\nx"), Repeat("@", 52));
}

// Each delimiter line is placed in the chunk that holds its LF: a part ends at the start of the line, and the next
// begins behind it. Parts past the bound of parts are only searched for their ends, which lie where they would for
// parts that are read. An attached message, whose levels go straight to the parser, gets the chunks as they come, from
// where its own header begins.
TEST(MimeParser, PlacesTheDelimitersPastTheBoundOfPartsWhereverTheMessageIsCut) {
    const std::string_view contents[] = {"\r\nx", "\nx", "", "\r\n--bx", "\n--b-", "\n--b\rx"};
    const std::string_view delimiters[] = {"\r\n--b\r\n", "\n--b\n", "\r\n--b \t\r\n"};
    std::string message = kEmbedded + kMixed + "--b\n";
    for (size_t part = 0; part < 130; ++part)
        message += std::string(contents[part % 6]) + std::string(delimiters[part % 3]);
    message += "\r\n--b-- \r\nepilogue\n--b\n";

    for (const auto& chunks : test::Chunkings(message)) {
        const auto chunkStart = [&](size_t lineFeed) {
            size_t start = 0;
            for (const std::string_view chunk : chunks) {
                start = static_cast<size_t>(chunk.data() - message.data());
                if (lineFeed < start + chunk.size()) break;
            }
            return static_cast<ptrdiff_t>(std::max(start, kEmbedded.size()));
        };
        std::vector<ptrdiff_t> expected;
        for (size_t line = kEmbedded.size(), lineFeed; (lineFeed = message.find('\n', line)) != message.npos;
             line = lineFeed + 1) {
            std::string_view text = std::string_view(message).substr(line, lineFeed - line);
            if (text.ends_with('\r')) text.remove_suffix(1);
            if (!text.starts_with("--b")) continue;
            const std::string_view rest = TrimRight(text.substr(3));
            const ptrdiff_t start = chunkStart(lineFeed), lineOffset = static_cast<ptrdiff_t>(line) - start,
                            behind = static_cast<ptrdiff_t>(lineFeed + 1) - start;
            if (rest == "--") {
                expected.insert(expected.end(), {lineOffset, lineOffset});
                break;
            }
            if (rest.empty()) expected.insert(expected.end(), {expected.empty() ? behind : lineOffset, behind});
        }
        ASSERT_EQ(expected.size(), 2 * 132u);
        ASSERT_EQ(Recorder().Parse(chunks).positions, expected) << testing::PrintToString(chunks);
    }
}

// A multipart `depth` levels deep, with leaves before and after each deeper part and some levels embedded as messages,
// and the events that it gives. `level` counts as the scanners count: siblings and embedded messages raise it too.
struct Tree {
    std::string text;
    std::string events;
};

Tree DeepMultipart(std::mt19937& random, int depth, int level, bool isMessage, int& boundaries) {
    const std::string boundary = "b" + std::to_string(boundaries++);
    const bool embedded = !isMessage && random() % 4 == 0;
    Tree tree{.text = "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n",
              .events = embedded    ? "@M(mixed)^"
                        : isMessage ? "M(mixed)^"
                                    : "^"};
    const int deeper = depth > 0 ? static_cast<int>(random() % 2) : -1;
    const int parts = std::max(deeper, 0) + 1 + static_cast<int>(random() % 2);
    for (int part = 0, counter = embedded ? level + 1 : level; part < parts; ++part) {
        ++counter;
        Tree child;
        if (part == deeper) {
            child = DeepMultipart(random, depth - 1, counter, false, boundaries);
        } else {
            const std::string text = "x" + std::to_string(random() % 100);
            child = {"\n" + text, "P()" + text + "P."};
        }
        tree.text += "--" + boundary + "\n" + child.text + "\n";
        tree.events += "[" + child.events + "]";
    }
    tree.text += "--" + boundary + "--\n";
    tree.events += embedded || isMessage ? "$M." : "$";
    if (embedded) tree.text = kEmbedded + tree.text;
    return tree;
}

TEST(MimeParser, KeepsTheOrderOfEventsInPartsNestedDeeperThanTheLevelsThatCallEachOther) {
    constexpr int kDepth = 24;  // at most four levels each, to stay below the limit of parts
    static_assert(4 * kDepth < KWBRecursiveMimePartScanner::kMaxPartLevel);
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        int boundaries = 0;
        const Tree tree = DeepMultipart(random, kDepth, 0, true, boundaries);
        ASSERT_EQ(Events(tree.text), tree.events);
        for (const auto& chunks : test::Chunkings(tree.text)) {
            ASSERT_EQ(Recorder().Parse(chunks).log, tree.events) << testing::PrintToString(chunks);
        }
    }
}

// Deeper than the levels that call each other directly, several times over, with lines that every level carries from
// one chunk to the next.
TEST(MimeParser, KeepsTheOrderOfEventsInALongChainOfParts) {
    for (const int depth : {kBeyondDirectCalls, KWBRecursiveMimePartScanner::kMaxPartLevel - 1}) {
        std::string text = "\nab cd\nef";
        std::string events = "P()ab cd\nefP.";
        for (int level = depth; level > 0; --level) {
            const std::string boundary = "b" + std::to_string(level);
            text = "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n" + text + "\n--" +
                   boundary + "--\n";
            events = "^[" + events + "]$";
        }
        events = "M(mixed)" + events.substr(0, events.size() - 1) + "$M.";
        for (const auto& chunks : test::Chunkings(text)) {
            ASSERT_EQ(Recorder().Parse(chunks).log, events) << depth << testing::PrintToString(chunks);
        }
    }
}

// Deep in a nest, the lines of an attached message come to its level several in one piece, each of which it decodes
// and hands on to the message while the levels below wait.
TEST(MimeParser, DecodesEachLineOfAMessageAttachedDeepInANest) {
    std::string body;
    for (int line = 0; line < 200; ++line) body += "line " + std::to_string(line) + " of the attached message\n";
    const std::string encoded = Base64Encode("Content-Type: text/plain\n\n" + body);
    std::string attached = kEmbedded.substr(0, kEmbedded.size() - 1) + "Content-Transfer-Encoding: base64\n\n";
    for (size_t at = 0; at < encoded.size(); at += 76) attached += encoded.substr(at, 76) + "\r\n";
    std::string text = attached;
    std::string events = "@M(plain)" + body + "M.";
    for (int level = kBeyondDirectCalls; level > 0; --level) {
        const std::string boundary = "b" + std::to_string(level);
        text = "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n" + text + "\n--" +
               boundary + "--\n";
        events = "^[" + events + "]$";
    }
    events = "M(mixed)" + events.substr(0, events.size() - 1) + "$M.";
    for (const size_t size : {1, 7, 100, 4096}) {
        test::Chunks chunks;
        for (size_t at = 0; at < text.size(); at += size) chunks.push_back(std::string_view(text).substr(at, size));
        ASSERT_EQ(Recorder().Parse(chunks).log, events) << size;
    }
}

// Cuts a text into pieces: mostly a line end or a text each, as deep inside a nest, but also a text in two pieces, a
// CR apart from its LF, or several lines in one.
std::vector<std::string_view> RandomPieces(std::mt19937& random, std::string_view text) {
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find('\n', at), text.size());
        if (end > at && text[end - 1] == '\r' && random() % 4) --end;  // the CR goes with the LF
        if (end == at) end = at + (text.substr(at).starts_with("\r\n") ? 2 : 1);
        switch (random() % 8) {
            case 0:
                end = at + 1 + random() % (end - at);
                break;
            case 1:
                end = std::min(text.size(), at + random() % 200);
                break;
        }
        pieces.push_back(text.substr(at, std::max(end, at + 1) - at));
        at += pieces.back().size();
    }
    return pieces;
}

std::vector<std::string> WithoutEmpty(std::vector<std::string> pieces) {
    std::erase(pieces, "");
    return pieces;
}

// Pieces joined into runs that stand for them reach every part as they would one by one.
TEST(MimeParser, ReadsRunsOfPiecesAsThePiecesOneByOne) {
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int level = 0, levels = 1 + random() % 6; level < levels; ++level) {
            if (random() % 3 == 0) text += kEmbedded;
            text += "Content-Type: multipart/mixed; boundary=b" + std::to_string(level % 3) + "\r\n\r\n--b" +
                    std::to_string(level % 3) + "\r\n";
        }
        text += test::RandomText(random,
                                 {"\r\n", "\n", "\r", "text", "--", "\r\n--b0\r\n", "\n--b1 \n", "\r\n--b2--\r\n",
                                  "Content-Type: text/plain\r\n\r\n", "\n\n", kEmbedded,
                                  "Content-Type: multipart/mixed\r\n\r\n", "boundary=\"b1\"\n"},
                                 60);
        const std::vector<std::string_view> pieces = RandomPieces(random, text);
        SCOPED_TRACE(testing::PrintToString(pieces));

        Recorder oneByOne, inRuns;
        oneByOne.Parse(pieces);
        inRuns.Root().Begin();
        PieceRunJoiner joiner;
        const auto read = [&](PieceRun run) { inRuns.Root().ProcessData(run); };
        for (const std::string_view piece : pieces) joiner.Add({piece}, read);
        joiner.Flush(read);
        inRuns.Root().End();

        ASSERT_EQ(inRuns.log, oneByOne.log);
        ASSERT_EQ(WithoutEmpty(inRuns.pieces), WithoutEmpty(oneByOne.pieces));
        ASSERT_EQ(inRuns.positions, oneByOne.positions);
    }
}

// Heap in use while the innermost part of a nest is read, beside the room for lines that all levels share a bound of.
struct HeapAtInnermost : KWBMimeParser {
    void OnDecodedData(std::string_view data) override {
        if (data == "innermost") inUse = mallinfo2().uordblks - KWBBaseMimeEvents::HeldBytes();
    }
    size_t inUse = 0;
};

// Headers of thousands of open levels would otherwise take a mail's size several times over.
TEST(MimeParser, KeepsOneCopyOfTheHeaderOfEachOpenLevel) {
    if (!test::kMemoryIsMeasured) GTEST_SKIP() << "a sanitizer's heap gives other figures";
    constexpr int kLevels = KWBRecursiveMimePartScanner::kMaxPartLevel - 1;
    const std::string pad = "X-Pad: " + std::string(9000, 'p') + "\r\n";
    std::string head, tail;
    for (int level = 0; level < kLevels; ++level) {
        const std::string boundary = "b" + std::to_string(level);
        head += pad + "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
        tail = "\r\n--" + boundary + "--\r\n" + tail;
    }
    const std::string text = head + "\r\ninnermost" + tail;
    HeapAtInnermost parser;
    const size_t before = mallinfo2().uordblks - KWBBaseMimeEvents::HeldBytes();
    parser.Root().Begin();
    for (size_t at = 0; at < text.size(); at += 4096)
        parser.Root().ProcessData(std::string_view(text).substr(at, 4096));
    parser.Root().End();
    ASSERT_GT(parser.inUse, before);
    EXPECT_LT(parser.inUse - before, kLevels * pad.size() * 3 / 2);
}

// Cuts a text as the levels deep in a nest hand it on: a piece for each line end and each text between two, but for
// a CR apart from its LF now and then, which breaks a run.
std::vector<std::string_view> LineByLinePieces(std::mt19937& random, std::string_view text) {
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < text.size();) {
        const size_t lineFeed = std::min(text.find('\n', at), text.size());
        const bool crLf = lineFeed > at && text[lineFeed - 1] == '\r';
        const size_t textEnd = crLf && random() % 200 ? lineFeed - 1 : lineFeed;
        if (textEnd > at) pieces.push_back(text.substr(at, textEnd - at));
        if (lineFeed < text.size()) pieces.push_back(text.substr(textEnd, lineFeed + 1 - textEnd));
        at = lineFeed + 1;
    }
    return pieces;
}

// What an attached message is given deep in a nest: its lines one piece at a time, joined into long runs.
Recorder& ReadInRuns(Recorder& recorder, const std::vector<std::string_view>& pieces) {
    recorder.Root().Begin();
    PieceRunJoiner joiner;
    const auto read = [&](PieceRun run) { recorder.Feed(run); };
    for (const std::string_view piece : pieces) joiner.Add({piece}, read);
    joiner.Flush(read);
    recorder.Root().End();
    return recorder;
}

// Nested multiparts whose boundaries begin one another, and lines of two dashes of all kinds, as an attached message
// gets them in long runs: where the levels look up their delimiters among lines indexed once, the same parts end at
// the same lines, with the same pieces, as where each level reads its pieces line by line.
TEST(MimeParser, ReadsLongRunsOfADeepNestAsThePiecesOneByOne) {
    std::mt19937 random(9);
    const std::vector<std::string> boundaries = {"m1", "m10", "m1 ", "m", "m1--", "x", "m10--", "m1\t"};
    const std::vector<std::string> suffixes = {"", "", "--", " ", "--\t", "0", "x", "--x", " --"};
    const auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    const uint64_t indexedBefore = DashLineIndex::BytesIndexed();
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> nest;
        for (size_t level = 0, levels = 1 + random() % 99; level < levels; ++level) nest.push_back(pick(boundaries));
        std::string text;
        for (const std::string& boundary : nest) {
            text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n";
        }
        text += "\r\n";
        for (size_t line = 0, lines = random() % 3000; line < lines; ++line) {
            const unsigned kind = random() % 8;
            if (kind < 3) {
                text += "--" + pick(kind == 0 ? boundaries : nest) + pick(suffixes);
            } else if (kind == 3) {
                text += "Content-Type: multipart/mixed; boundary=\"" + pick(boundaries) + "\"\r\n";
            } else {
                text += "some words of text";
            }
            text += pick(std::vector<std::string_view>{"\r\n", "\n", "\r\n\r\n", "\r"});
        }
        SCOPED_TRACE(round);
        const std::vector<std::string_view> pieces = LineByLinePieces(random, text);
        Recorder oneByOne, inRuns;
        oneByOne.Parse(pieces);
        ReadInRuns(inRuns, pieces);

        ASSERT_EQ(inRuns.log, oneByOne.log);
        ASSERT_EQ(WithoutEmpty(inRuns.pieces), WithoutEmpty(oneByOne.pieces));
        ASSERT_EQ(inRuns.positions, oneByOne.positions);
    }
    EXPECT_GT(DashLineIndex::BytesIndexed(), indexedBefore);
}

test::Chunks Blocks(std::string_view text, size_t size) {
    test::Chunks chunks;
    for (size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
}

std::string MultipartOf(const std::string& part, const std::string& boundary) {
    return "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + part + "\r\n--" +
           boundary + "--\r\n";
}

// Reads a part named "m.eml" as a message attached to it, with a parser of its own, as attachments are read: in runs
// of the pieces that its part gets, or piece by piece.
struct Attaching : Recorder {
    explicit Attaching(bool inRuns) : inRuns(inRuns) {}

    void OnPartBegin(const MimeEntity& entity, ptrdiff_t position) override {
        Recorder::OnPartBegin(entity, position);
        if (entity.headers.Text().find("name=m.eml") == std::string::npos) return;
        attached = std::make_unique<Attaching>(inRuns);
        attached->Root().Begin();
    }
    void OnPartEnd() override {
        if (attached) {
            joiner.Flush([&](PieceRun run) { attached->Feed(run); });
            attached->Root().End();
            log += "{" + attached->log + "}";
            pieces.insert(pieces.end(), attached->pieces.begin(), attached->pieces.end());
            attached.reset();
        }
        Recorder::OnPartEnd();
    }
    void OnBodyRun(PieceRun body, ptrdiff_t position) override {
        if (!attached) return Recorder::OnBodyRun(body, position);
        if (inRuns) return joiner.Add(body, [&](PieceRun run) { attached->Feed(run); });
        body.ForEachPiece([&](std::string_view piece) { attached->Root().ProcessData(piece); });
    }

    const bool inRuns;
    std::unique_ptr<Attaching> attached;
    PieceRunJoiner joiner;
};

// Messages attached one inside the other, each 99 multiparts deep: every level of an attached message reads nearly all
// of each long run that it gets, and looks for the line that closes its part at the end, behind the lines of the parts
// and messages inside it. The lines of two dashes of each message are found about once, however deep, and the parts
// and pieces are those of reading the message piece by piece.
TEST(MimeParser, SearchesTheLinesOfMessagesAttachedOneInsideTheOtherAboutOnce) {
    constexpr int kLevels = 99;
    constexpr int kAttached = 12;
    std::string message = "Content-Type: text/plain\r\n\r\ntext\r\n";
    size_t attachedBytes = 0;
    for (int attached = kAttached; attached >= 0; --attached) {
        if (attached < kAttached) message = "Content-Type: text/plain; name=m.eml\r\n\r\n" + message;
        for (int level = kLevels; level > 0; --level) {
            message = MultipartOf(message, "m" + std::to_string(attached) + "l" + std::to_string(level));
        }
        if (attached > 0) attachedBytes += message.size();
    }

    Attaching inRuns(true), oneByOne(false);
    const uint64_t before = KWBBaseMimeEvents::BytesSearched() + DashLineIndex::BytesIndexed();
    inRuns.Parse(Blocks(message, 4096));
    const uint64_t searched = KWBBaseMimeEvents::BytesSearched() + DashLineIndex::BytesIndexed() - before;
    oneByOne.Parse(Blocks(message, 4096));

    EXPECT_LT(searched, 4 * attachedBytes);
    EXPECT_EQ(inRuns.log, oneByOne.log);
    EXPECT_EQ(WithoutEmpty(inRuns.pieces), WithoutEmpty(oneByOne.pieces));
    EXPECT_THAT(inRuns.log, testing::EndsWith("P.]" + Repeat("$]", kLevels - 1) + "$M."));
}

}  // namespace
}  // namespace kwb

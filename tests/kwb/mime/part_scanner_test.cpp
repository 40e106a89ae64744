#include "kwb/mime/part_scanner.hpp"

#include <gmock/gmock.h>

#include <memory>
#include <random>

#include "kwb/base/base64.hpp"
#include "kwb/mime/mime_parser.hpp"
#include "tests/kwb/mime/line_by_line_events.hpp"

namespace kwb {
namespace {

// The log of a message's structure and of its decoded pieces, each piece in braces, as both scanners below write it.
// A delimiter line goes with the offset that it is reported at, in the piece of the level that reads it.
struct Log {
    void Piece(std::string_view piece) {
        if (!piece.empty()) text.append("{").append(piece).append("}");
    }
    void Delimit(char mark, ptrdiff_t offset) { text.append(1, mark).append(std::to_string(offset)); }
    std::string text;
};

// The plainest scanners: each level calls the next and reads every piece line by line, with a decoder of its own.
// The walk, the held lines and the runs of pieces must give what they give.
class PlainScanner final : public LineByLineMimeEvents {
public:
    PlainScanner(Log& log, MimeRole role, int level) : log_(log), role_(role), level_(level) {}

private:
    void OnHeaders(ptrdiff_t) override {
        const ContentType& type = Entity().contentType;
        if (type.IsEmbeddedMessageType()) {
            log_.text += '@';
            embedded_ = true;
            if (level_ < KWBRecursiveMimePartScanner::kMaxEmbeddedMessageLevel) Open(MimeRole::Message);
            embeddedDecoder_.SetEncoding(Entity().headers);
            return;
        }
        if (role_ == MimeRole::Message || !type.IsMultipart()) {
            bodyDecoder_.SetEncoding(Entity().headers);
            log_.text += (role_ == MimeRole::Message ? "M(" : "P(") + type.subtype + ")";
            begun_ = true;
        }
        if (type.IsEmbeddedHeadersType()) log_.text += '@';
    }
    void OnBody(std::string_view data, ptrdiff_t) override {
        if (!embedded_) return log_.Piece(bodyDecoder_.Decode(data));
        if (child_) child_->ProcessData(embeddedDecoder_.Decode(data));
    }
    void OnFirstBoundary(ptrdiff_t offset) override { log_.Delimit('^', offset); }
    void OnPartBegin(ptrdiff_t offset) override {
        if (level_ < KWBRecursiveMimePartScanner::kMaxPartLevel) Open(MimeRole::Part);
        log_.Delimit('[', offset);
    }
    void OnPartData(std::string_view data) override {
        if (child_) child_->ProcessData(data);
    }
    void OnPartEnd(ptrdiff_t offset) override {
        Close();
        log_.Delimit(']', offset);
    }
    void OnLastBoundary(ptrdiff_t offset) override { log_.Delimit('$', offset); }
    void Finish() override {
        if (child_) return Close();
        if (std::exchange(begun_, false)) log_.text += role_ == MimeRole::Message ? "M." : "P.";
    }

    void Open(MimeRole role) { child_ = std::make_unique<PlainScanner>(log_, role, ++level_); }
    void Close() {
        if (child_) child_->End();
        child_.reset();
    }

    Log& log_;
    const MimeRole role_;
    int level_;
    bool embedded_ = false;
    bool begun_ = false;
    KWBChunkDecoder embeddedDecoder_, bodyDecoder_;
    std::unique_ptr<PlainScanner> child_;
};

struct Recorder final : KWBMimeParser {
    void OnMessageBegin(const MimeEntity& entity, ptrdiff_t) override {
        log.text += "M(" + entity.contentType.subtype + ")";
    }
    void OnMessageEnd() override { log.text += "M."; }
    void OnPartBegin(const MimeEntity& entity, ptrdiff_t) override {
        log.text += "P(" + entity.contentType.subtype + ")";
    }
    void OnPartEnd() override { log.text += "P."; }
    void OnPreambleEnd(const MimeEntity&, ptrdiff_t offset) override { log.Delimit('^', offset); }
    void OnMultipartPartBegin(const MimeEntity&, ptrdiff_t offset) override { log.Delimit('[', offset); }
    void OnMultipartPartEnd(const MimeEntity&, ptrdiff_t offset) override { log.Delimit(']', offset); }
    void OnEpilogue(const MimeEntity&, ptrdiff_t offset) override { log.Delimit('$', offset); }
    void OnEmbeddedMessage() override { log.text += '@'; }
    void OnDecodedData(std::string_view data) override { log.Piece(data); }

    Log log;
};

std::vector<std::string_view> Cut(std::mt19937& random, std::string_view text) {
    std::vector<std::string_view> chunks;
    const size_t sizes[] = {1, 3, 64, 4096, 65536};
    const size_t longest = sizes[random() % std::size(sizes)];
    for (size_t at = 0; at < text.size(); at += chunks.back().size()) {
        chunks.push_back(text.substr(at, 1 + random() % longest));
    }
    return chunks;
}

std::string Scanned(const std::vector<std::string_view>& chunks) {
    Log log;
    PlainScanner root(log, MimeRole::Message, 0);
    for (const std::string_view chunk : chunks) root.ProcessData(chunk);
    root.End();
    return log.text;
}

std::string Parsed(const std::vector<std::string_view>& chunks) {
    Recorder parser;
    parser.Root().Begin();
    for (const std::string_view chunk : chunks) parser.Root().ProcessData(chunk);
    parser.Root().End();
    return parser.log.text;
}

// Messages of nested multiparts and embedded messages, some of them encoded, whose text holds lines that begin like
// the delimiters of the levels around them, or of none, and lines too long to hold back.
class MessageMaker {
public:
    // A deep maker makes a leaf only where the depth runs out.
    MessageMaker(std::mt19937& random, bool deep) : random_(random), deep_(deep) {}

    std::string Message(int depth) { return Entity(depth); }

private:
    std::string LineEnd() { return random_() % 3 ? "\r\n" : "\n"; }

    std::string Text() {
        std::string text;
        for (int line = 0, lines = static_cast<int>(random_() % 8); line < lines; ++line) {
            switch (random_() % 12) {
                case 0:
                    text += "--" + Boundary();
                    break;
                case 1:
                    text += "--" + Boundary() + "--";
                    break;
                case 2:
                    text += "--" + Boundary() + " --";
                    break;
                case 3:
                    text += "--" + Boundary() + std::string(random_() % 3000, ' ');
                    break;
                case 4:
                    text += std::string(1 + random_() % 40000, 'x');
                    break;
                case 5:
                    text += "a\rb\r";
                    break;
                case 6:
                    text += "--";
                    break;
                case 7:
                    text += "a header that lacks it borrows boundary=\"" + Boundary() + "\"";
                    break;
                default:
                    text += "words " + std::to_string(random_() % 1000);
            }
            text += LineEnd();
        }
        return text;
    }

    // A few boundaries, so that levels share them and lines meet those of other levels.
    std::string Boundary() { return "b" + std::to_string(random_() % 5) + (random_() % 6 ? "" : " "); }

    std::string Entity(int depth) {
        const unsigned kind = depth <= 0 ? 0 : (deep_ ? 2 : 0) + random_() % (deep_ ? 8 : 10);
        if (kind < 2) return Leaf();
        if (kind < 4) return Embedded(depth);
        const std::string boundary = Boundary();
        // A header without its boundary borrows the first quoted one of the chunk that it ends in, if any.
        const bool borrows = random_() % 8 == 0;
        std::string entity =
            borrows
                ? "Content-Type: multipart/mixed" + LineEnd() + LineEnd() + "boundary=\"" + boundary + "\"" + LineEnd()
                : "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + LineEnd() + LineEnd();
        if (random_() % 2) entity += Text();
        // One part goes deeper, so that the message grows with its depth, not beyond.
        const int parts = 1 + static_cast<int>(random_() % 3);
        const int deeper = static_cast<int>(random_() % parts);
        for (int part = 0; part < parts; ++part) {
            entity += "--" + boundary + LineEnd();
            entity += part == deeper ? Entity(depth - 1) : Leaf();
            entity += LineEnd();
        }
        if (random_() % 5) entity += "--" + boundary + "--" + LineEnd() + Text();
        return entity;
    }

    std::string Leaf() {
        const unsigned kind = random_() % 4;
        std::string header = kind == 0 ? "" : "Content-Type: text/plain" + LineEnd();
        if (kind == 3) header = "Content-Type: text/rfc822-headers" + LineEnd();
        return header + LineEnd() + Text();
    }

    std::string Embedded(int depth) {
        const std::string inner = Entity(depth - 1);
        if (random_() % 3 || inner.size() > 100'000)
            return "Content-Type: message/rfc822" + LineEnd() + LineEnd() + inner;
        std::string entity =
            "Content-Type: message/rfc822" + LineEnd() + "Content-Transfer-Encoding: base64" + LineEnd() + LineEnd();
        const std::string encoded = Base64Encode(inner);
        for (size_t at = 0; at < encoded.size(); at += 76) entity += encoded.substr(at, 76) + LineEnd();
        return entity;
    }

    std::mt19937& random_;
    const bool deep_;
};

// Random messages of `fewestLevels` levels and up to `moreLevels` more, cut at random, read by the scanner and by
// levels that each read every piece.
void ExpectLikeLevelsThatEachReadEveryPiece(unsigned seed, int rounds, bool deep, int fewestLevels, int moreLevels) {
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        MessageMaker maker(random, deep);
        const std::string message = maker.Message(fewestLevels + static_cast<int>(random() % moreLevels));
        const auto chunks = Cut(random, message);
        ASSERT_EQ(Parsed(chunks), Scanned(chunks)) << round << testing::PrintToString(message.substr(0, 3000));
    }
}

TEST(PartScanner, GivesTheEventsAndPiecesOfLevelsThatEachReadEveryPiece) {
    ExpectLikeLevelsThatEachReadEveryPiece(29, 400, false, 1, 12);
}

// As deep as the levels may go, where most of them wait on the heap.
TEST(PartScanner, GivesTheEventsAndPiecesOfLevelsThatEachReadEveryPieceInDeepNests) {
    ExpectLikeLevelsThatEachReadEveryPiece(30, 40, true, 40, 80);
}

// Deep in a nest a level is handed lines that stand for pieces of a line each: a header that lacks its boundary finds
// none in the piece that ends it, so what follows is its body.
TEST(PartScanner, BorrowsABoundaryFromNoMoreThanThePieceThatEndsTheHeader) {
    const std::string inner = "Content-Type: multipart/mixed\r\n\r\nboundary=\"zz\"\r\n--zz\r\n\r\ninner\r\n--zz--\r\n";
    for (const int depth : {0, 1, 3, 8}) {
        std::string text = inner;
        for (int level = depth; level > 0; --level) {
            const std::string boundary = "b" + std::to_string(level);
            text = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + text +
                   "\r\n--" + boundary + "--\r\n";
        }
        for (const size_t size : {1, 7, 64, 4096}) {
            std::vector<std::string_view> chunks;
            for (size_t at = 0; at < text.size(); at += size) chunks.push_back(std::string_view(text).substr(at, size));
            EXPECT_EQ(Parsed(chunks), Scanned(chunks)) << depth << " levels, chunks of " << size;
        }
    }
}

}  // namespace
}  // namespace kwb

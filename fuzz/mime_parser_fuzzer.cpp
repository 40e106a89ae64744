/*
 * Parses a message into a transcript of what the parser reports, and requires the same transcript
 * for one chunk as for small ones. Expand first turns the lowest byte values into whole MIME
 * lines, so that a short input can nest parts. End follows the last chunk, since ProcessData
 * cannot know that no more will come.
 */
#include "kwb/mime/mime_parser.hpp"

#include "fuzz/chunk_property.hpp"
#include "fuzz/fuzz_target.hpp"
#include "kwb/base/ascii.hpp"

namespace {

struct Transcript : kwb::KWBMimeParser {
    void OnHeaders(const kwb::MimeEntity& entity, ptrdiff_t position) override {
        // The override would otherwise replace the parser's own handling of the headers.
        KWBMimeParser::OnHeaders(entity, position);
        text += entity.headers.Text();
    }
    void OnDecodedData(std::string_view data) override { text += data; }
    // The markers make transcripts differ when the same data is divided into other parts.
    void OnPartEnd() override { text += "<part end>"; }
    void OnMessageEnd() override { text += "<message end>"; }

    std::string text;
};

std::string Parse(std::string_view message, size_t chunkSize) {
    Transcript transcript;
    FeedChunks(message, chunkSize, [&](std::string_view chunk) { transcript.Root().ProcessData(chunk); });
    transcript.Root().End();
    return transcript.text;
}

// Lets one byte stand for a line that random mutation would hardly ever find.
std::string Expand(std::string_view input) {
    constexpr std::string_view kPhrases[] = {
        "Content-Type: multipart/mixed; boundary=a\n",
        "Content-Type: multipart/related; boundary=b\r\n",
        "Content-Type: message/rfc822\n",
        "Content-Transfer-Encoding: base64\n",
        "Content-Transfer-Encoding: quoted-printable\n",
        "\n--a",
        "\r\n--b",
        "Content-Type: ",
    };
    std::string message;
    for (const char& c : input) {
        const auto code = static_cast<unsigned char>(c);
        // Bytes 0 to 7 select the eight phrases and others stay as they are: byte 5 becomes a line
        // break and "--a".
        message += code < std::size(kPhrases) ? kPhrases[code] : std::string_view(&c, 1);
    }
    return message;
}

}  // namespace

void Fuzz(std::string_view input) {
    const std::string message = Expand(input);
    // A missing boundary is borrowed from the current chunk, and only then do the chunks matter.
    if (kwb::Contains(message, "boundary=\"")) {
        // One run in at most three chunks, with nothing to compare: 10 bytes come as 4, 4 and 2.
        Parse(message, 1 + message.size() / 3);
    } else {
        RequireChunkIndependence(message, Parse);
    }
}

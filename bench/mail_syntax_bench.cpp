/*
 * Times MIME parsing with decoding, and link extraction, over the message corpus. Each message
 * goes in 4,096-byte chunks to a parser or extractor made for that message alone, whose results go
 * to sinks that only keep the compiler from dropping the work. Each benchmark then hands the
 * yardstick the number of bytes that one iteration reads.
 */
#include <string>

#include "bench/support/corpus.hpp"
#include "bench/support/yardstick.hpp"
#include "kwb/base/base64.hpp"
#include "kwb/mime/mime_parser.hpp"
#include "kwb/net/url_extractor.hpp"

namespace {

// As the engine reads a message.
template <class Take>
void InChunks(std::string_view message, Take take) {
    constexpr size_t kChunkSize = 4096;
    // substr cuts the last chunk short: 10,000 bytes arrive as 4,096, 4,096 and 1,808. An empty
    // message gives no call at all.
    for (size_t at = 0; at < message.size(); at += kChunkSize) take(message.substr(at, kChunkSize));
}

struct BodySink : kwb::KWBMimeParser {
    void OnDecodedData(std::string_view data) override { benchmark::DoNotOptimize(data); }
};

struct LinkSink : kwb::IUrlExtractorClient {
    void OnUrl(std::string_view url) override { benchmark::DoNotOptimize(url); }
    void OnEmailDomain(std::string_view domain) override { benchmark::DoNotOptimize(domain); }
};

void ScanAndDecode(std::string_view message) {
    BodySink parser;
    InChunks(message, [&](std::string_view chunk) { parser.Root().ProcessData(chunk); });
    parser.Root().End();
}

// Target: at most 1.5 times the yardstick.
void MimeScanAndDecode(benchmark::State& state) {
    const auto& corpus = bench::Corpus();
    for (auto _ : state) {
        for (const std::string& message : corpus) ScanAndDecode(message);
    }
    bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}
BENCHMARK(MimeScanAndDecode)->Unit(benchmark::kMillisecond);

// Attachments are few in most collections of mail, but they are most of a gateway's bytes.
void MimeBase64Attachment(benchmark::State& state) {
    // 57 bytes are 19 groups of three, so each line encodes to 76 characters without padding.
    constexpr size_t kBytesPerLine = 57;
    std::string message =
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    for (const std::string_view content : bench::Corpus()) {
        // Only full lines are taken: 130 bytes of content give two, and the last 16 bytes are left
        // out.
        for (size_t at = 0; at + kBytesPerLine <= content.size(); at += kBytesPerLine) {
            message += kwb::Base64Encode(content.substr(at, kBytesPerLine)) + "\r\n";
        }
    }
    for (auto _ : state) ScanAndDecode(message);
    // The size is that of the encoded text with its headers and line ends, not of the decoded
    // content.
    bench::ReportAgainstYardstick(state, message.size());
}
BENCHMARK(MimeBase64Attachment)->Unit(benchmark::kMillisecond);

// Target: at most 1.5 times the yardstick.
void LinkExtraction(benchmark::State& state) {
    const auto& corpus = bench::Corpus();
    LinkSink sink;
    for (auto _ : state) {
        for (const std::string& message : corpus) {
            kwb::CUrlExtractor extractor(sink);
            InChunks(message, [&](std::string_view chunk) { extractor.Scan(chunk); });
            extractor.Flush();
        }
    }
    bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}
BENCHMARK(LinkExtraction)->Unit(benchmark::kMillisecond);

}  // namespace

#include "fuzz/fuzz_target.hpp"
#include "kwb/archive/gzip.hpp"
#include "kwb/archive/recursive_archive_scanner.hpp"
#include "kwb/archive/simple_archive_scanner.hpp"
#include "kwb/io/big_buffer.hpp"
#include "kwb/platform/temp_folder.hpp"

namespace {

struct Client : kwb::IArchiveScannerClient {
    bool OnEntryBegin(std::string_view) override { return true; }
    void OnEntryData(std::string_view) override {}
    bool OnEntryEnd() override { return true; }
};

void Scan(kwb::KWBArchiveScanner&& scanner, std::string_view input) {
    scanner.ScanFile("input.zip");
    scanner.ScanBuffer(input.substr(0, input.size() / 2));
    scanner.ScanBuffer(input.substr(input.size() / 2));
    scanner.Scan();
}

}  // namespace

void Fuzz(std::string_view input) {
    const kwb::TempNaming naming{.directory = kwb::GetTempPathString(), .prefix = "fuzz"};
    Client client;
    Scan(kwb::KWBSimpleArchiveScanner(client), input);
    Scan(kwb::KWBRecursiveArchiveScanner(client, {.spool = naming}, {.maxDepth = 3}), input);

    kwb::KWBBigBuffer inflated(1 << 20, naming);
    kwb::KWBZipUtils::UncompressToBuffer(inflated, input);
}

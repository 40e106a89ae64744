/*
 * Drives the same bytes through four readers of archives: the simple scanner, the recursive one,
 * the ZIP reader on a descriptor, and the inflater that fills a big buffer. Both scanners report
 * to a client that accepts each entry and ignores its data. Only the direct reading has results to
 * compare; elsewhere a find is a crash or an exception that escapes.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/archive/gzip.hpp"
#include "kwb/archive/recursive_archive_scanner.hpp"
#include "kwb/archive/simple_archive_scanner.hpp"
#include "kwb/archive/zip_reader.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/io/big_buffer.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace {

struct Client : kwb::IArchiveScannerClient {
    bool OnEntryBegin(std::string_view) override { return true; }
    void OnEntryData(std::string_view) override {}
    bool OnEntryEnd() override { return true; }
};

void Scan(kwb::KWBArchiveScanner&& scanner, std::string_view input) {
    scanner.ScanFile("input.zip");
    // Two halves let a record straddle the border between buffers: 5 bytes come as 2 and 3.
    scanner.ScanBuffer(input.substr(0, input.size() / 2));
    scanner.ScanBuffer(input.substr(input.size() / 2));
    scanner.Scan();
}

// The entries that the reader lists of the file, reading each one's data; the same file always gives the same.
size_t ReadEntries(int descriptor, bool& leftOut) {
    kwb::ZipReader reader(descriptor);
    size_t entries = 0;
    char buffer[2048];
    while (const auto entry = reader.NextEntry()) {
        ++entries;
        // An entry that cannot be opened or read stays counted, and the listing goes on with the
        // next one.
        try {
            kwb::ZipEntryData data = reader.OpenEntry(*entry);
            while (data.Read(buffer) > 0) {
            }
        } catch (const kwb::KWBExcep&) {
        }
    }
    leftOut = reader.LeavesSomethingOut();
    return entries;
}

void ReadDirectly(std::string_view input) {
    const kwb::CHandle file(memfd_create("zip", MFD_CLOEXEC));
    // After a short write the file would differ from the input, so the attempt ends there.
    if (!file || write(file.Get(), input.data(), input.size()) != static_cast<ssize_t>(input.size())) return;
    try {
        bool leftOut = false, again = false;
        // Two readers share one descriptor, so neither may depend on the file offset that the
        // other left. Both flags are filled before || lets them be compared.
        if (ReadEntries(file.Get(), leftOut) != ReadEntries(file.Get(), again) || leftOut != again) std::abort();
    } catch (const kwb::KWBExcep&) {
    }
}

}  // namespace

void Fuzz(std::string_view input) {
    const kwb::TempNaming naming{.directory = kwb::GetTempPathString(), .prefix = "fuzz"};
    Client client;
    Scan(kwb::KWBSimpleArchiveScanner(client), input);
    Scan(kwb::KWBRecursiveArchiveScanner(client, {.spool = naming}, {.maxDepth = 3}), input);
    ReadDirectly(input);

    kwb::KWBBigBuffer inflated(1 << 20, naming);
    kwb::KWBZipUtils::UncompressToBuffer(inflated, input);
}

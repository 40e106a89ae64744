#pragma once

#include <string>

#include "kwb/archive/archive_scanner.hpp"

namespace kwb {

// Picks the entry names out of a zip's central directory as the bytes pass, without a file and whatever the
// attachment's name. The client gets a begin and an end for each name, but no data, and its answers are ignored.
// Scan() does nothing.
class KWBSimpleArchiveScanner : public KWBArchiveScanner {
public:
    explicit KWBSimpleArchiveScanner(IArchiveScannerClient& client) : KWBArchiveScanner(client, {}) {}

    void ScanFile(std::string_view name) override;
    void ScanBuffer(std::string_view bytes) override;

private:
    // Both take what they use from the front of `bytes`.
    void SeekSignature(std::string_view& bytes);
    void ReadRecord(std::string_view& bytes);
    size_t RecordSize() const;

    std::string record_;  // The directory record so far, from its signature to the end of its name.
};

}  // namespace kwb

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kwb/archive/zip_extractor.hpp"
#include "kwb/base/ref_count.hpp"
#include "kwb/io/path.hpp"

namespace kwb {

class IArchiveScannerClient : public Virtual {
public:
    // True asks for the entry's data and its end. KWBSimpleArchiveScanner does not heed the answer.
    virtual bool OnEntryBegin(std::string_view name) = 0;
    // An entry that is empty or cannot be opened gives one empty chunk.
    virtual void OnEntryData(std::string_view bytes) = 0;
    // False ends the scan.
    virtual bool OnEntryEnd() = 0;
};

struct ArchiveScanOptions {
    TempNaming spool = {};   // An archive is copied to a temporary file, since its directory comes last.
    size_t readSize = 2048;  // The size of the chunks that the client gets.
};

// Reports the entries of a zip attachment to a client. For each attachment: ScanFile(), any number of ScanBuffer()
// calls, and Scan() when IsArchive(). An archive that cannot be read reports nothing. For one thread at a time.
class KWBArchiveScanner : public CRefCountNumber {
public:
    // An entry's data ends with the last whole chunk that keeps it below this size.
    static constexpr size_t kEntrySizeLimit = 512 * 1024;

    KWBArchiveScanner(IArchiveScannerClient& client, ArchiveScanOptions options);

    // Only the name decides: it must end in ".zip". Without a temporary file, the attachment is no archive either.
    virtual void ScanFile(std::string_view name);
    virtual void ScanBuffer(std::string_view bytes);
    // Walks the entries, and then deletes the temporary file.
    void Scan();

    // Both are false until there has been a name or data.
    bool IsArchive() const { return type_ == Type::Zip; }
    bool IsNotArchive() const { return type_ == Type::NotArchive; }

    // After Scan(): whether the archive, or one opened inside it, may hold entries that the client was not told of,
    // or data that it did not get, for a reason of the reader's own (see ZipReader::LeavesSomethingOut). A scan that
    // the client stopped, an entry cut at kEntrySizeLimit and an archive that cannot be read at all leave nothing
    // out in this sense.
    bool LeftSomethingOut() const { return leftSomethingOut_; }

protected:
    // These pass the call on to the client.
    virtual bool OnEntryBegin(std::string_view name);
    virtual void OnEntryData(std::string_view bytes);
    virtual bool OnEntryEnd();

    void SetTypeFromName(std::string_view name);
    IArchiveScannerClient& Client() const { return client_; }
    void NoteSomethingLeftOut() { leftSomethingOut_ = true; }
    const ArchiveScanOptions& Options() const { return options_; }

private:
    enum class Type { Undecided, NotArchive, Zip };

    void DeliverEntry(KWBZipExtractor& extractor, std::span<char> buffer);

    IArchiveScannerClient& client_;
    ArchiveScanOptions options_;
    Type type_ = Type::Undecided;
    std::unique_ptr<KWBZipExtractor> extractor_;
    bool leftSomethingOut_ = false;
};

}  // namespace kwb

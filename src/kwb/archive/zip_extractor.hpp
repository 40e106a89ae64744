#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kwb/archive/zip_reader.hpp"
#include "kwb/io/file.hpp"

namespace kwb {

// Takes a zip archive as a stream of bytes and then walks its entries. The bytes go to a private temporary file that no
// name leads to, so that nobody else can cut or rewrite it while it is read, and that goes with the extractor. A
// damaged archive or a full disk throws nothing: they look like the end of the entries or of the data, and show in
// HasFailed().
class KWBZipExtractor {
public:
    explicit KWBZipExtractor(TempNaming spoolNaming) : spoolNaming_(std::move(spoolNaming)) {}

    // Creates the temporary file.
    bool Open();
    void Write(std::string_view bytes);

    // The names of the entries in turn. FirstEntry() ends the writing.
    std::optional<std::string> FirstEntry();
    std::optional<std::string> NextEntry();

    // The data of the entry last named, from its start and then onwards. They return 0 at its end.
    size_t ReadFirst(std::span<char> buffer);
    size_t Read(std::span<char> buffer);
    // Ends the reading of the entry last named, wherever it stands, and gives back what its decoder holds.
    void CloseEntry() { data_.reset(); }

    // Whether anything has gone wrong so far, a wrong checksum at the end of an entry included.
    bool HasFailed() const { return failed_; }

    // Once the entries are walked: whether the archive may hold entries that were not named, or data that was not
    // read, for a reason of this reader's (see ZipReader::LeavesSomethingOut), or because the temporary file could not
    // take it whole. An archive that could not be opened at all leaves nothing out.
    bool LeftSomethingOut();

private:
    template <class Step>
    bool Attempt(Step step);
    void LoseSpool();

    TempNaming spoolNaming_;
    CFile spool_;
    std::optional<ZipReader> reader_;  // reads `spool_` through its descriptor
    std::optional<ZipDirectoryEntry> current_;
    std::optional<ZipEntryData> data_;
    bool failed_ = false;
    bool spoolLost_ = false;  // something written did not reach the temporary file
};

}  // namespace kwb

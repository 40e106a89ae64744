#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/archive/archive_scanner.hpp"
#include "kwb/mime/mime_parser.hpp"
#include "kwb/mime/run_of_pieces_joiner.hpp"
#include "message/parse/attachment_digester.hpp"
#include "message/parse/file_name.hpp"
#include "message/parse/parse_context.hpp"

namespace VORNSDK {

// Turns the attachments of one message into records of its signature. The entries of a zip become records too, while
// an ".eml" file, attached or zipped, becomes none and is parsed as a message.
//
// Zips and messages can hold each other to any number, so the work is bounded for the outermost message as a whole:
// beyond kMaxArchivesOpened a zip attachment counts as an ordinary file, and beyond kMaxUnrecordedBytes the entries
// that would get no record of their own (messages, and files past the signature's list) are skipped. An entry that
// gets a record is always read, so that no sender can spend its digests elsewhere: there are at most kMaxAttachments
// records, and the scanner cuts each entry at its size limit.
//
// Neither bound hides a record. A zip attachment whose entries the budget skipped ends as "zipnr", like one that could
// not be read, and keeps the records of the entries read before; so does one that may hold, in itself or in a zip
// inside it, entries that another zip reader would list and the scanner did not report. Each zip opened took a record
// or found the list full, so once kMaxArchivesOpened are open no further record can be made.
class AttachmentReader final : private kwb::IArchiveScannerClient {
public:
    static constexpr uint32_t kMaxArchivesOpened = 1000;
    static constexpr uint64_t kMaxUnrecordedBytes = 64 << 20;
    static_assert(kMaxArchivesOpened >= kMaxAttachments);

    // Gives a parser for an attached message, or none when that lies too deep.
    using NestedParserFactory = std::function<std::unique_ptr<kwb::KWBMimeParser>()>;

    AttachmentReader(ParseContext& context, NestedParserFactory makeNestedParser);

    // False for a file of no interest. Otherwise its decoded content follows, and then its end.
    bool Begin(FileName file);
    void OnAttachmentData(kwb::PieceRun bytes);
    void OnAttachmentEnd();

    bool IsInArchiveEntry() const { return entry_.has_value(); }

private:
    // An attachment or an entry whose content is being read.
    struct OpenFile {
        CAttachmentInfo info;
        bool started = false;
        std::optional<size_t> position;  // in the signature, unless that was full
        std::optional<AttachmentDigester> digester;
        std::unique_ptr<kwb::KWBMimeParser> nestedParser;
        kwb::PieceRunJoiner nestedInput;

        bool IsMessage() const { return info.extension == "eml"; }
        bool IsRecorded() const { return position.has_value(); }
    };

    bool OnEntryBegin(std::string_view name) override;
    void OnEntryData(std::string_view bytes) override;
    bool OnEntryEnd() override;

    std::optional<OpenFile> CreateAttachment(FileName file) const;
    // Whether Start() will give the file a place in the signature.
    bool GetsRecord(const OpenFile& file) const;
    void Start(OpenFile& file);
    static void AddAttachmentData(OpenFile& file, kwb::PieceRun bytes);
    static void FeedNestedParser(OpenFile& file, kwb::PieceRun bytes);
    void Close(std::optional<OpenFile>& file);
    int32_t GroupOf(std::string_view extension) const;
    bool WantsMoreEntries() const;

    ParseContext& context_;
    const CSettings& settings_;
    const NestedParserFactory makeNestedParser_;
    kwb::CRefCount<kwb::KWBArchiveScanner> scanner_;  // made for the first attachment
    std::optional<OpenFile> attachment_;
    std::optional<OpenFile> entry_;
    bool sawEntry_ = false;
    bool skippedEntry_ = false;  // the budget left an entry of the attachment unread
    uint32_t closedInnerZips_ = 0;
};

}  // namespace VORNSDK

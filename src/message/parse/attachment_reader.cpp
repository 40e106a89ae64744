#include "message/parse/attachment_reader.hpp"

#include <algorithm>
#include <utility>

#include "kwb/archive/recursive_archive_scanner.hpp"
#include "kwb/archive/simple_archive_scanner.hpp"
#include "kwb/base/ascii.hpp"

namespace VORNSDK {
namespace {

constexpr std::string_view kZip = "zip";
constexpr std::string_view kClosedInnerZip = "zipin";
constexpr std::string_view kUnreadableZip = "zipnr";

// These are looked at even when the Center puts them in no group.
bool IsContainer(std::string_view extension) {
    return kwb::EqualsNoCase(extension, kZip) || kwb::EqualsNoCase(extension, kClosedInnerZip) ||
           kwb::EqualsNoCase(extension, "eml");
}

kwb::CRefCount<kwb::KWBArchiveScanner> MakeScanner(kwb::IArchiveScannerClient& client, ParseContext& context) {
    const CSettings& settings = context.signature.Settings();
    const uint32_t depth = settings.Config().archive.maxZipRecursiveDepth;
    if (depth == 0) return kwb::MakeRef<kwb::KWBSimpleArchiveScanner>(client);

    const kwb::ArchiveScanOptions options{
        .spool = {.directory = settings.Config().folders.zipTemp, .prefix = "drav", .suffix = "tmp"}};
    const kwb::ArchiveNestingLimits limits{
        .maxDepth = static_cast<int32_t>(depth - 1),
        .maxEntries = static_cast<int32_t>(settings.GetMaxFilesToExtractFromArchive())};
    return kwb::MakeRef<kwb::KWBRecursiveArchiveScanner>(client, options, limits, &context.archiveEntries);
}

}  // namespace

AttachmentReader::AttachmentReader(ParseContext& context, NestedParserFactory makeNestedParser)
    : context_(context), settings_(context.signature.Settings()), makeNestedParser_(std::move(makeNestedParser)) {}

bool AttachmentReader::Begin(FileName file) {
    attachment_ = CreateAttachment(std::move(file));
    if (!attachment_) return false;
    attachment_->info.topLevel = true;
    sawEntry_ = false;
    skippedEntry_ = false;

    if (!scanner_) scanner_ = MakeScanner(*this, context_);
    scanner_->ScanFile(context_.archivesOpened < kMaxArchivesOpened ? attachment_->info.name : "");
    attachment_->info.isArchive = scanner_->IsArchive();
    if (scanner_->IsArchive()) ++context_.archivesOpened;
    return true;
}

void AttachmentReader::OnAttachmentData(kwb::PieceRun bytes) {
    if (!attachment_->started) Start(*attachment_);
    if (attachment_->info.isArchive) scanner_->ScanBuffer(bytes.bytes);
    AddAttachmentData(*attachment_, bytes);
}

void AttachmentReader::OnAttachmentEnd() {
    CAttachmentInfo& info = attachment_->info;
    if (info.isArchive) scanner_->Scan();
    // An archive that the budget cut short, or that may hold entries that its reading left out at any depth, is
    // marked like one that could not be read at all, so that the Center learns that it was not seen whole. The records
    // of the entries read before stay.
    if (info.isArchive && (!sawEntry_ || skippedEntry_ || scanner_->LeftSomethingOut())) {
        info.isArchive = false;
        info.extension = kUnreadableZip;
        info.group = GroupOf(kUnreadableZip);
    }
    Close(attachment_);
}

bool AttachmentReader::OnEntryBegin(std::string_view name) {
    sawEntry_ = true;
    FileName file = GetEntryName(name);
    if (file.extension == kZip && kwb::EqualsNoCase(attachment_->info.extension, kZip)) {
        file.extension = kClosedInnerZip;
        ++closedInnerZips_;
    }
    entry_ = CreateAttachment(std::move(file));
    if (entry_ && !GetsRecord(*entry_) && context_.unrecordedBytes >= kMaxUnrecordedBytes) {
        entry_.reset();
        skippedEntry_ = true;
    }
    if (entry_ && !entry_->info.name.empty()) Start(*entry_);

    // Only an entry that is read gets an end, at which the scan can be stopped.
    return entry_ || !WantsMoreEntries();
}

void AttachmentReader::OnEntryData(std::string_view bytes) {
    if (!entry_ || !entry_->IsRecorded()) context_.unrecordedBytes += bytes.size();
    if (entry_) AddAttachmentData(*entry_, {bytes});
}

bool AttachmentReader::OnEntryEnd() {
    Close(entry_);
    return WantsMoreEntries();
}

std::optional<AttachmentReader::OpenFile> AttachmentReader::CreateAttachment(FileName file) const {
    const int32_t group = GroupOf(file.extension);
    if (group == 0 && !IsContainer(file.extension)) return std::nullopt;
    return OpenFile{.info = {.name = std::move(file.name), .extension = std::move(file.extension), .group = group}};
}

bool AttachmentReader::GetsRecord(const OpenFile& file) const {
    return !file.IsMessage() && !file.info.name.empty() && context_.signature.attachments.size() < kMaxAttachments;
}

// The record takes its place now, ahead of those for the entries inside it.
void AttachmentReader::Start(OpenFile& file) {
    file.started = true;
    std::vector<CAttachmentInfo>& records = context_.signature.attachments;
    if (file.IsMessage()) {
        file.nestedParser = makeNestedParser_();
    } else if (records.size() < kMaxAttachments) {
        file.position = records.size();
        records.emplace_back();
        if (file.info.group != 0) file.digester.emplace();
    }
}

void AttachmentReader::AddAttachmentData(OpenFile& file, kwb::PieceRun bytes) {
    if (file.nestedParser) FeedNestedParser(file, bytes);
    if (file.digester) file.digester->Update(bytes.bytes);
    if (!file.IsMessage()) file.info.size += static_cast<uint32_t>(bytes.bytes.size());
}

// An attached message gets the pieces of its part as they come, and reads a run of them in one step.
void AttachmentReader::FeedNestedParser(OpenFile& file, kwb::PieceRun bytes) {
    file.nestedInput.Add(bytes, [&](kwb::PieceRun run) { file.nestedParser->Feed(run); });
}

void AttachmentReader::Close(std::optional<OpenFile>& file) {
    if (!file) return;
    CMessageSignature& signature = context_.signature;
    signature.largestAttachmentSize = std::max(signature.largestAttachmentSize, file->info.size);
    if (file->nestedParser) {
        file->nestedInput.Flush([&](kwb::PieceRun run) { file->nestedParser->Feed(run); });
        file->nestedParser->Root().End();
    }
    if (file->digester) file->info.digests = file->digester->Finish();
    if (file->position) signature.attachments[*file->position] = std::move(file->info);
    file.reset();
}

int32_t AttachmentReader::GroupOf(std::string_view extension) const {
    return settings_.Ext().threatLevels.GetExtensionGroup(extension);
}

bool AttachmentReader::WantsMoreEntries() const { return closedInnerZips_ < settings_.Config().archive.maxZipIn; }

}  // namespace VORNSDK

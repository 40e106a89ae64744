#include "rules/store/rule_files.hpp"

#include <algorithm>
#include <cerrno>

#include <zlib.h>

#include "kwb/archive/gzip.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/digest.hpp"
#include "kwb/base/hex.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/big_buffer.hpp"
#include "kwb/io/replacing_file.hpp"
#include "kwb/io/shared_file.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_block.hpp"
#include "kwb/threads/cancellation.hpp"
#include "rules/common/loading.hpp"
#include "rules/store/rule_fetcher.hpp"

namespace VORNSDK {
namespace {

// Leaves room for what a data file's name, and that of its copy aside, add.
constexpr size_t kMaxIndexNameLength = 200;
constexpr size_t kInflateMemoryLimit = 1'024'000;
constexpr size_t kCipherPieceSize = 64 * 1024;

// A data file begins with a line that gives the digest of the records after it. Readers of these files take in the
// x-prf-class headers and pass over all others, so the line leaves the file as readable as it was; yet a file that was
// cut, emptied, filled with other bytes or written over in part no longer matches its digest, and fails to load rather
// than pass for a smaller set. The digest also covers the scan mode that came with the records, so that an index
// changed in place cannot move a set to another mode: the set then fails to load too.
// A file of an earlier release has no such line. It is taken as it is, as that release took it, once it holds a record
// at all (which no noise does), and written again with its digest, so that from then on it has the same proof.
constexpr std::string_view kDigestHeader = "X-Records-SHA256: ";
constexpr size_t kDigestHexSize = 64;
constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kDigestLineSize = kDigestHeader.size() + kDigestHexSize + kLineEnd.size();
constexpr char kDamagedFile[] = "damaged file";
constexpr std::string_view kRecordHeader = "x-prf-class";

// What a file can hold, so that one grown sparse to gigabytes is refused before it is read. A data file holds the
// digest line and the records of one set, which expand to kMaxRuleDataSize at most. An index names each set in force,
// of which one list of the Center names no more than RuleFetcher::kMaxListedRuleSets, and each that it is dropping.
constexpr uint64_t kMaxRecordsFileSize = kDigestLineSize + kMaxRuleDataSize;
constexpr size_t kMaxIndexLineSize = kMaxIndexNameLength + std::string_view(": -2147483648,0\r\n").size();
constexpr uint64_t kMaxIndexSize = 2 * RuleFetcher::kMaxListedRuleSets * kMaxIndexLineSize;

std::string DigestLine(int32_t scanMode, std::string_view records) {
    kwb::KWBSHA256 digest;
    digest.Update(std::to_string(scanMode) + std::string(kLineEnd));
    digest.Update(records);
    return std::string(kDigestHeader) + kwb::ToHex(digest.FinalBytes()) + std::string(kLineEnd);
}

// Takes the digest line off `text`. False when it is missing or does not match the scan mode and what follows it.
bool TakeDigestLine(std::string& text, int32_t scanMode) {
    if (text.size() < kDigestLineSize) return false;
    const std::string_view line = std::string_view(text).substr(0, kDigestLineSize);
    if (line != DigestLine(scanMode, std::string_view(text).substr(kDigestLineSize))) return false;
    text.erase(0, kDigestLineSize);
    return true;
}

// Whether the text begins with a header line, as every file of an earlier release did: a name of printable characters,
// then a colon. Bytes that a bad sector or a stray writer put at the start decipher to noise, which does not.
bool BeginsWithAHeader(std::string_view text) {
    const size_t colon = text.find(':');
    const auto isNameCharacter = [](char c) { return c > ' ' && c < '\x7F'; };
    return colon != 0 && colon != text.npos && std::ranges::all_of(text.substr(0, colon), isNameCharacter);
}

// Whether what follows the digest line's name is still there, a colon, a blank, the digest and the line end, as when
// only the name was overwritten.
bool HoldsTheRestOfADigestLine(std::string_view text) {
    constexpr size_t kValueAt = kDigestHeader.size() - 2;
    if (text.size() < kDigestLineSize) return false;
    const std::string_view rest = text.substr(kValueAt, kDigestLineSize - kValueAt);
    return rest.starts_with(": ") && rest.ends_with(kLineEnd) &&
           rest.substr(2, kDigestHexSize).find_first_not_of("0123456789ABCDEFabcdef") == rest.npos;
}

// A file of this release whose start was overwritten is damaged, not of an earlier release.
bool IsFromAnEarlierRelease(std::string_view text) {
    if (text.starts_with(kDigestHeader) || HoldsTheRestOfADigestLine(text) || !BeginsWithAHeader(text)) return false;
    return kwb::FindNoCase(text, kRecordHeader) != text.npos;
}

std::optional<std::string> ReadIndexIfPossible(const std::string& path) try {
    return kwb::ReadWholeFile(path, kMaxIndexSize);
} catch (const kwb::CFile::CException&) {
    return std::nullopt;
}

std::vector<IndexLine> ParseIndex(std::string_view text, const FamilyTraits& traits) {
    std::vector<IndexLine> lines;
    for (const auto& header : kwb::CHeaderBlock(text)) {
        std::vector<std::string> fields = kwb::SplitEscapedList(header.GetValue());
        if (traits.IsScanner()) fields.emplace(fields.begin());
        fields.resize(2);
        if (IsSafeIndexName(header.GetName()))
            lines.push_back({std::string(header.GetName()), kwb::ParseInt32(fields[0]), fields[1] == "1"});
    }
    return lines;
}

}  // namespace

bool IsSafeIndexName(std::string_view name) {
    const auto isUnsafe = [](char c) { return kwb::IsControl(c) || kwb::Contains("/\\:", c); };
    return !name.empty() && name.size() <= kMaxIndexNameLength && std::ranges::none_of(name, isUnsafe);
}

std::string RuleFiles::GetDataFileName(std::string_view name) const {
    return "drav_" + std::string(name) + traits_.dataFileSuffix;
}

std::optional<std::vector<IndexLine>> RuleFiles::ReadIndex() const {
    const auto text = ReadIndexIfPossible(IndexPath());
    return text ? std::optional(ParseIndex(*text, traits_)) : std::nullopt;
}

std::string RuleFiles::FormatIndexLine(const IndexLine& line) const {
    const std::string scanMode = traits_.IsScanner() ? "" : std::to_string(line.scanMode) + ',';
    return line.name + ": " + scanMode + (line.current ? "1\r\n" : "0\r\n");
}

void RuleFiles::SyncIndexFile(const HeldInstances& held) const {
    const std::string path = IndexPath();
    if (traits_.family == RuleFamily::Eval) {
        kwb::KwbTrace("SyncIndexFile() - starting\n");
    } else {
        kwb::KwbTrace("SyncIndexFile() - starting. file:%s\n", path.c_str());
    }
    const kwb::CProcessLock lock = LockIndex();
    if (!lock.IsHeld()) throw RuleFilesLocked("another process holds the index lock of the rule files");
    std::optional<std::string> oldText = ReadIndexIfPossible(path);

    std::map<std::string, IndexLine> lines;
    for (const auto& [name, scanMode] : held) lines[name] = {name, scanMode, true};
    std::vector<std::string> dropped;
    for (const IndexLine& old : ParseIndex(oldText.value_or(""), traits_)) {
        if (held.contains(old.name)) continue;
        lines[old.name] = {old.name, old.scanMode, false};
        dropped.push_back(old.name);
    }
    const auto write = [&] {
        std::string text;
        for (const auto& [name, line] : lines) text += FormatIndexLine(line);
        if (text == oldText) return;
        kwb::KwbTrace("SyncIndexFile() - NeedChange. file:%s\n", path.c_str());
        kwb::WriteWholeFile(path, text);
        oldText = std::move(text);
    };
    // The index no longer names a file as current before the file goes, so that a process killed in between leaves
    // every listed instance whole. A file that cannot be deleted stays listed, and is tried again next time.
    write();
    for (const std::string& name : dropped) {
        if (kwb::RemoveFile(DataPath(name))) lines.erase(name);
    }
    write();
}

kwb::CRC4 RuleFiles::MakeCipher() const {
    return kwb::CRC4(kwb::KWBMD5::ComputeBytes(config_.secrets.*traits_.passPhrase));
}

RuleFiles::Written RuleFiles::WriteRecords(std::string_view name, int32_t scanMode, std::string_view gzip) const {
    kwb::KWBBigBuffer plain(kInflateMemoryLimit, {.directory = config_.folders.temp, .prefix = traits_.spillPrefix});
    if (const int result = kwb::KWBZipUtils::UncompressToBuffer(plain, gzip, kMaxRuleDataSize); result != Z_OK)
        return result == Z_MEM_ERROR ? Written::TooLarge : Written::Damaged;
    WriteEnciphered(name, scanMode, plain.GetData());
    return Written::Yes;
}

// Without the index lock the file may be one that another process is dropping, and writing it again would leave it
// behind for good.
std::string RuleFiles::ReadRecords(std::string_view name, int32_t scanMode, bool indexLocked) const {
    const std::string path = DataPath(name);
    std::string text = MakeCipher().Apply(*kwb::ReadSharedFile(path, kMaxRecordsFileSize));
    if (IsFromAnEarlierRelease(text)) {
        if (indexLocked) RewriteWithDigest(name, scanMode, text);
    } else if (!TakeDigestLine(text, scanMode)) {
        throw kwb::CFile::CException(kDamagedFile, EBADMSG);
    }
    return text;
}

void RuleFiles::WriteEnciphered(std::string_view name, int32_t scanMode, std::string_view records) const {
    kwb::CRC4 cipher = MakeCipher();
    kwb::CReplacingFile file(DataPath(name));
    file.File().Write(cipher.Apply(DigestLine(scanMode, records)));
    for (size_t at = 0; at < records.size(); at += kCipherPieceSize) {
        kwb::CancellationPoint();
        file.File().Write(cipher.Apply(records.substr(at, kCipherPieceSize)));
    }
    file.Commit();
}

// The records were read all the same: a disk that refuses the new file leaves the old one, to be tried next time.
void RuleFiles::RewriteWithDigest(std::string_view name, int32_t scanMode, std::string_view records) const try {
    WriteEnciphered(name, scanMode, records);
    kwb::KwbTrace("%s - %s came from an earlier release, and has been given its digest", traits_.logClass,
                  DataPath(name).c_str());
} catch (const kwb::CFile::CException& error) {
    kwb::KwbTrace("%s - %s came from an earlier release, and could not be written again: %s (%d)", traits_.logClass,
                  DataPath(name).c_str(), error.what(), error.Error());
}

}  // namespace VORNSDK

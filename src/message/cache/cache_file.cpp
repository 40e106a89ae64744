/*
 * Saves the anti-spam cache to a file and loads it back. The file holds a version, a record count
 * and the records, least recently used first, so that loading them in order restores the order of
 * use. WriteRecord and ReadRecord must agree field by field. Loading goes through a staging cache,
 * whose content then replaces that of the real one, and file errors leave both functions as
 * CGeneralError.
 */
#include "message/cache/cache_file.hpp"

#include <bit>
#include <vector>

#include "kwb/base/format.hpp"
#include "kwb/io/replacing_file.hpp"
#include "message/cache/class_cache.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

// Only a file with exactly this number is read, so a change of the record layout needs a new one.
constexpr int32_t kFileVersion = 25;

// Kind 0 with value abc gives A-abc. The inner parentheses make a string first; without them the
// two characters would be added as numbers.
std::string MakeClassKey(const CClassInternal& entry) {
    return static_cast<char>('A' + entry.kind) + ('-' + entry.value);
}

// The texts are stored as lines, without escapes.
bool WouldBreakLines(const CClassCache::Entry& entry) {
    // A line break inside a text would shift every field read after it. The key contains the
    // value, so this covers all three lines of a record.
    return (MakeClassKey(*entry) + entry->reference).find_first_of("\r\n") != std::string::npos;
}

void WriteRecord(kwb::CFile& file, const CSpamClassInternal& entry) {
    file.WriteLine(MakeClassKey(entry));
    file.WriteLine(entry.reference);
    file.Write(static_cast<int32_t>(entry.spamClass));
    // Stored as its bits, so the score comes back exactly.
    file.Write(std::bit_cast<uint32_t>(entry.scorePart));
    file.Write(entry.level);
    file.Write(entry.ttd);
    file.Write(static_cast<int32_t>(entry.expiry));
    file.Write(entry.flags);
    file.Write<int32_t>(entry.kind);
    file.WriteLine(entry.value);
}

std::string ReadLine(kwb::CFile& file) {
    std::string line;
    file.ReadLine(line, true);
    return line;
}

CClassCache::Entry ReadRecord(kwb::CFile& file) {
    auto entry = kwb::MakeRef<CSpamClassInternal>();
    ReadLine(file);  // the key, which follows from the kind and the value
    entry->reference = ReadLine(file);
    entry->spamClass = SpamClass{file.Read<int32_t>()};
    entry->scorePart = std::bit_cast<float>(file.Read<uint32_t>());
    entry->level = file.Read<int32_t>();
    entry->ttd = file.Read<int32_t>();
    entry->expiry = file.Read<int32_t>();
    entry->flags = file.Read<uint32_t>();
    entry->kind = static_cast<uint8_t>(file.Read<int32_t>());
    entry->value = ReadLine(file);
    // Not in the file, since it holds for every loaded entry.
    entry->cached = true;
    return entry;
}

// Into a cache of the same capacity, so that no more records are held than the cache keeps: the last of the file.
void ReadRecords(kwb::CFile& file, const std::string& path, CClassCache& staging) {
    if (file.Read<int32_t>() != kFileVersion) {
        throw CGeneralError(kErrorGeneral, kwb::FormatString("Load cache to %s failed - %s", path.c_str(),
                                                             "LoadCache failed - wrong file version"));
    }
    // A count of zero or less reads nothing.
    for (int32_t left = file.Read<int32_t>(); left > 0; --left) staging.Add(ReadRecord(file));
}

CGeneralError AccessError(const std::string& path, const kwb::CFile::CException& error) {
    return {kErrorGeneral, kwb::FormatString("Can't access file %s - %s", path.c_str(), error.what())};
}

}  // namespace

void SaveCacheFile(CClassCache& cache, const std::string& path) try {
    kwb::CReplacingFile target(path);
    cache.RemoveExpired();
    std::vector<CClassCache::Entry> entries = cache.Snapshot();
    // Done before the count is written, which must match the records that follow.
    std::erase_if(entries, WouldBreakLines);

    target.File().Write(kFileVersion);
    target.File().Write(static_cast<int32_t>(entries.size()));
    for (const auto& entry : entries) WriteRecord(target.File(), static_cast<const CSpamClassInternal&>(*entry));
    // Comes last, so that a failure in any write above leaves the old file in place.
    target.Commit();
} catch (const kwb::CFile::CException& error) {
    throw AccessError(path, error);
}

void LoadCacheFile(CClassCache& cache, const std::string& path) try {
    kwb::CFile file(path, "rb");
    // Its evictions are the cache's; its size is not, until it is handed over.
    CClassCache staging(cache.Capacity(), {.evictions = cache.Counters().evictions});
    try {
        ReadRecords(file, path, staging);
    } catch (...) {
        // Keeps what was read before the failure, while the error still reaches the caller. After
        // a wrong version nothing was read, so the cache ends up empty.
        cache.ReplaceAll(staging.Snapshot());
        throw;
    }
    cache.ReplaceAll(staging.Snapshot());
    // Entries may have expired while they lay in the file.
    cache.RemoveExpired();
} catch (const kwb::CFile::CException& error) {
    throw AccessError(path, error);
}

}  // namespace VORNSDK

/*
 * Saves the cache as one plain header line followed by a compressed body, and loads it back.
 * SaveCache gets the families from the cache and passes them through WriteFile to WriteContent,
 * where WriteFamily makes the lines and CacheBodyWriter packs them. LoadCache reads the header
 * first, as format and version decide whether and how the body is read; the inflated text then
 * goes to a CacheLineReader, whose families are inserted one by one. FailSave and FailLoad give
 * the failures their common wording.
 */
#include "url/cache/cache_file.hpp"

#include "kwb/base/format.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/time_value.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/replacing_file.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "url/cache/cache_body.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/cache_lines.hpp"

namespace VORNSDK {
namespace {

using FileException = kwb::CFile::CException;

constexpr char kVersion[] = "01.01.02";
// LoadCache skips a file with this version and refuses one with any version but these two.
constexpr char kPreviousVersion[] = "01.01.01";

// Room for the longest sync point that the Center can send, with every byte escaped.
constexpr size_t kMaxHeaderLength = 3 * 65536;

// Places in the split header line, in the order in which HeaderLine writes them.
enum HeaderField { kFormatField, kVersionField, kTimeField, kSyncPointField };

[[noreturn]] void FailSave(CacheError code, const std::string& reason) {
    throw CWebSecCacheException(code, "CWebSecCache::Save() - Unable to save cache because " + reason);
}

// FailSave supplies the "because" itself; here the reason brings its own, as one of them begins
// with "due to".
[[noreturn]] void FailLoad(CacheError code, const std::string& reason) {
    throw CWebSecCacheException(code, "CWebSecCache::Load() - Unable to load cache " + reason);
}

std::string HeaderLine(CacheFormat format, const std::string& syncPoint) {
    const std::string now = kwb::CTimeValue().Format("%Y-%m-%d %H:%M:%S");
    std::string line = kwb::FormatString("%d,%s,%s,", static_cast<int>(format), kVersion, now.c_str());
    if (!syncPoint.empty()) kwb::AppendEscaped(syncPoint, line);
    return line + ",\n";
}

void WriteContent(kwb::CFile& file, const std::string& syncPoint, const std::vector<ParentRef>& parents,
                  std::optional<int32_t> preloadedTtl) {
    // Names the step in hand for the handler, and so has to stand outside the try block.
    std::string step = "Deflate";
    try {
        file.Write(HeaderLine(preloadedTtl ? CacheFormat::Preloaded : CacheFormat::Normal, syncPoint));
        CacheBodyWriter body(file);
        for (const ParentRef& parent : parents) {
            const RecordFlags flags = parent->GetFlags();
            if (flags.pending || (flags.deleted && preloadedTtl)) continue;
            // WriteFamily hands on nothing of a family that it turns down, and the save goes on
            // with the next one.
            WriteFamily(*parent, preloadedTtl, [&](std::string_view line) { body.Deflate(line); });
            body.EndFamily();
        }
        step = "DeflateEnd";
        body.DeflateEnd();
        file.Flush();
    } catch (const std::runtime_error& error) {
        FailSave(CacheError::Deflate, step + " failed (" + error.what() + ')');
    }
}

void WriteFile(const std::string& path, const std::string& syncPoint, const std::vector<ParentRef>& parents,
               std::optional<int32_t> preloadedTtl) {
    std::string failure = "temp cache file " + path + ".tmp is not accessable";
    try {
        kwb::CReplacingFile file(path);
        // From here on the temporary file is open, so the text for a failure changes.
        failure = "rename " + file.AsidePath() + " to " + path + " failed";
        WriteContent(file.File(), syncPoint, parents, preloadedTtl);
        file.Commit();
    } catch (const FileException&) {
        FailSave(CacheError::FileAccess, failure);
    }
}

// Never fewer fields than up to the version.
std::vector<std::string> ReadHeader(kwb::CFile& file, const std::string& path) {
    std::string line;
    // The line is read byte by byte because the gzip stream begins right after the newline, and
    // InflateCacheBody reads on from there.
    for (char c = '\0'; line.size() < kMaxHeaderLength; line += c) {
        if (file.ReadSome({&c, 1}) == 0) FailLoad(CacheError::FileAccess, "because cache file " + path + " is empty");
        if (c == '\n') break;
    }
    std::vector<std::string> fields = kwb::SplitEscapedList(line);
    // A line without a comma gives one field. It is widened to two, with an empty version, so that
    // LoadCache can index both and then refuse the file.
    if (fields.size() <= kVersionField) fields.resize(kVersionField + 1);
    return fields;
}

CacheFormat ParseFormat(std::string_view field) {
    // The cast accepts any 32-bit number, so the range is checked afterwards. A format added
    // outside the two ends named here would be refused.
    const auto format = CacheFormat{kwb::ParseInt32(field)};
    if (format >= CacheFormat::Preloaded && format <= CacheFormat::PreloadedPlain) return format;
    FailLoad(CacheError::FileFormat,
             kwb::FormatString("because the file format is incorrect (%d)", static_cast<int>(format)));
}

void ReadBody(kwb::CFile& file, CacheFormat format, CWebSecCache& cache) try {
    // The inflated pieces may break in mid-line; the reader keeps the beginning of a line until
    // the rest arrives, so it has to live through the whole body.
    CacheLineReader lines(format, [&](const ParentRef& parent) { cache.Insert(parent); });
    InflateCacheBody(file, format == CacheFormat::PreloadedPlain ? GzipHeader::Plain : GzipHeader::Masked,
                     [&](std::string_view text) { lines.LoadChunk(text); });
} catch (const CWebSecCacheException&) {
    // A bad line ends up here as well as a damaged stream, and both leave with
    // CacheError::Inflate. The actual cause was traced when the caught exception was made.
    FailLoad(CacheError::Inflate, "because Inflate failed");
}

}  // namespace

void SaveCache(CWebSecCache& cache, const std::string& path, const std::string& syncPoint,
               std::optional<int32_t> preloadedTtl) {
    kwb::KwbTrace("CWebSecCache::SaveCache() - Saving cache");
    if (path.empty()) FailSave(CacheError::FileAccess, "cache file name has not been specified");
    cache.Save([&](const std::vector<ParentRef>& parents) { WriteFile(path, syncPoint, parents, preloadedTtl); });
    kwb::KwbTrace("CWebSecCache::SaveCache() - Cache saved");
}

void LoadCache(CWebSecCache& cache, const std::string& path,
               const std::function<void(std::string)>& takeSyncPoint) try {
    kwb::KwbTrace("CWebSecCache::Load() - Loading cache");
    if (path.empty()) FailLoad(CacheError::FileAccess, "because cache file name has not been specified");
    kwb::CFile file(path, "rb");

    const std::vector<std::string> header = ReadHeader(file, path);
    const CacheFormat format = ParseFormat(header[kFormatField]);
    const std::string& version = header[kVersionField];
    if (version == kPreviousVersion) {
        kwb::KwbTrace("CWebSecCache::Load() - Unable to load cache because of version not supported (%s)",
                      version.c_str());
        // Returning before takeSyncPoint leaves the caller without a sync point, which fits a
        // cache that got no entries from this file.
        return;
    }
    if (version != kVersion) FailLoad(CacheError::FileFormat, "because of version incompatibility (" + version + ')');
    if (header.size() > kSyncPointField) takeSyncPoint(header[kSyncPointField]);

    ReadBody(file, format, cache);
    kwb::KwbTrace("CWebSecCache::LoadCache() - Load cache finished");
} catch (const FileException&) {
    // The handler belongs to the whole function, so it can use the parameter path but none of the
    // locals.
    FailLoad(CacheError::FileAccess, "due to cache file accessibility issue at " + path);
}

}  // namespace VORNSDK

/*
 * Checks a downloaded archive against its index entry and unpacks it into temporary files. The
 * checks and the unpacking are separate, so a caller has to run the check that fits its download
 * before it makes an UnpackedArchive. Size is compared first, being cheap, and then the SHA-256
 * digest. Each unpacked file has a remover from the moment it is created, first in WriteEntry and
 * then in files_, so a failure at a later entry also removes the earlier ones.
 */
#include "av/update_archive.hpp"

#include <cerrno>
#include <utility>

#include "kwb/archive/zip_extractor.hpp"
#include "kwb/base/digest.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kChunkSize = 65535;
constexpr char kIncrementStep[] = "[CAVEnginePostDownloadProcessor::DownloadAndExtractIncrementalUpdateFile()]";
constexpr char kFullStep[] = "[CAVEnginePostDownloadProcessor::HandleFile()]";

// The name is later appended to the folder's path, so it must not lead elsewhere. "main.def"
// passes, while "", "..", "a/b" and "a\b" do not.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == name.npos;
}

// Returns the path of the new file.
std::string WriteEntry(kwb::KWBZipExtractor& zip, const std::string& folder, const std::string& name) {
    kwb::CFile file;
    std::string path =
        file.CreateTemp({.directory = folder, .prefix = name + '.', .suffix = "tmp"}, kwb::FilePermissions::FromUmask);
    // Deletes the file if a read, a write, the sync or a cancellation ends this function early.
    // Keep, called once the file is complete and closed, passes that duty to the caller.
    kwb::CFileRemover remover(path);
    std::string chunk(kChunkSize, '\0');
    // A count of zero ends the entry, and an empty entry still leaves an empty file. Whether the
    // data broke off early is asked later, through HasFailed.
    for (size_t count = zip.ReadFirst(chunk); count > 0; count = zip.Read(chunk)) {
        // Lets a cancelled thread leave between two chunks and not only after a large entry.
        kwb::CancellationPoint();
        file.Write({chunk.data(), count});
    }
    // It is renamed over a live file later, so its bytes must be on the disk before its name can be.
    file.SyncToDisk();
    file.Close();
    remover.Keep();
    return path;
}

}  // namespace

bool IsIntactIncrement(std::string_view archive, const UpdateEntry& entry) {
    const char* const name = entry.fileName.c_str();
    const int32_t size = kwb::ParseInt32(entry.size);
    kwb::KwbTrace("%s Goind to compare size of file %s. expected %d actual %zu.", kIncrementStep, name, size,
                  archive.size());
    // Compares by value across signed and unsigned types. With a plain !=, a size of -1 would
    // first turn into a huge unsigned number.
    if (std::cmp_not_equal(size, archive.size())) {
        kwb::KwbTrace(
            "%s Downloaded file %s has different size than expected. Failed to incremental update def files. "
            "expected %d actual %zu.",
            kIncrementStep, name, size, archive.size());
        return false;
    }
    const std::string digest = kwb::SHA256HexUpper(archive);
    kwb::KwbTrace("%s Going to compare sha256 for file %s. expected %s actual %s.", kIncrementStep, name,
                  entry.sha256.c_str(), digest.c_str());
    // The computed digest is in upper case and the comparison is exact, so the index has to spell
    // it the same way.
    if (digest == entry.sha256) return true;
    kwb::KwbTrace(
        "%s Downloaded file %s has bad signature. Failed to incremental update def files. expected %s actual %s.",
        kIncrementStep, name, entry.sha256.c_str(), digest.c_str());
    return false;
}

bool IsIntactFullArchive(std::string_view archive, const UpdateEntry& entry) {
    kwb::KwbTrace("%s Check Downloaded file size. expected %s actual %zu.", kFullStep, entry.size.c_str(),
                  archive.size());
    const int32_t size = kwb::ParseInt32(entry.size);
    // With no size in the index this check is skipped, and the digest alone decides.
    if (!entry.size.empty() && std::cmp_not_equal(size, archive.size())) {
        kwb::KwbTrace(
            "%s Downloaded file has different size than expected. Failed to incremental update def files. "
            "expected %d actual %zu.",
            kFullStep, size, archive.size());
        return false;
    }
    const std::string digest = kwb::SHA256HexUpper(archive);
    kwb::KwbTrace("%s compare file checksum (sha256) .expected %s actual %s.", kFullStep, entry.sha256.c_str(),
                  digest.c_str());
    if (digest == entry.sha256) return true;
    kwb::KwbTrace("%s Downloaded file has bad signature. Failed to update full def files. expected '%s' actual '%s'",
                  kFullStep, entry.sha256.c_str(), digest.c_str());
    return false;
}

// A throw from here leaves no object behind, but files_ is already built and is destroyed, which
// removes what was unpacked so far.
UnpackedArchive::UnpackedArchive(std::string_view archive, Unpacking unpacking) : unpacking_(std::move(unpacking)) {
    kwb::KWBZipExtractor zip({.directory = unpacking_.spoolFolder, .prefix = "drav_av", .suffix = "tmp"});
    if (zip.Open()) zip.Write(archive);
    for (auto name = zip.FirstEntry(); name; name = zip.NextEntry()) {
        if (!IsPlainFileName(*name)) throw kwb::CFile::CException("illegal entry name " + *name, EINVAL);
        names_.insert(*name);
        // If a name occurs twice, it stays one entry whose path is that of the last file written.
        files_[*name].Reset(WriteEntry(zip, unpacking_.folder, *name));
    }
    // Asked after the loop, because running out of entries does not by itself show that all of
    // them were read.
    if (zip.HasFailed()) throw kwb::CFile::CException("unzip failed", EIO);
}

std::string UnpackedArchive::PathOf(const std::string& name) const {
    const auto file = files_.find(name);
    return file == files_.end() ? "" : file->second.Path();
}

}  // namespace VORNSDK

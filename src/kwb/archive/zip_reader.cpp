#include "kwb/archive/zip_reader.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>

#include "kwb/archive/zip_end_records.hpp"
#include "kwb/archive/zip_open_cost.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/platform/system_error.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace kwb {
namespace {

constexpr struct {
    int code;
    const char* text;
} kOpenErrors[] = {
    {ZIP_ER_SEEK, "cannot seek file"},        {ZIP_ER_READ, "error reading from file"},
    {ZIP_ER_NOENT, "file not found"},         {ZIP_ER_EXISTS, "file already exists"},
    {ZIP_ER_MEMORY, "out of memory"},         {ZIP_ER_INVAL, "the provided path is NULL"},
    {ZIP_ER_NOZIP, "file is no zip archive"}, {ZIP_ER_INCONS, "file has inconsistencies"},
};

std::string ErrorText(int code, int systemError) {
    if (code == ZIP_ER_OPEN) return "file could not be opened (" + SystemErrorText(systemError) + ")";
    for (const auto& error : kOpenErrors) {
        if (error.code == code) return error.text;
    }
    return "unknown error";
}

zip_buffer_fragment_t FragmentOf(std::string_view bytes) {
    return {.data = reinterpret_cast<zip_uint8_t*>(const_cast<char*>(bytes.data())), .length = bytes.size()};
}

// libzip does not copy the bytes.
zip* OpenFragments(std::span<const zip_buffer_fragment_t> fragments, int& code) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_fragment_create(fragments.data(), fragments.size(), 0, &error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) zip_source_free(source);
    code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return archive;
}

bool TryToMap(KWBFileMap& file, int descriptor) {
    try {
        file.Attach(descriptor);
        return true;
    } catch (const KWBFileMapExcep&) {
        return false;
    }
}

// libzip closes the descriptor of an archive that it opens.
zip* OpenThroughCopy(int descriptor, int& code) {
    CHandle copy = DuplicateHandle(descriptor);
    zip* archive = copy ? zip_fdopen(copy.Get(), 0, &code) : nullptr;
    if (!copy) code = ZIP_ER_OPEN;
    if (archive) (void)copy.Detach();
    return archive;
}

}  // namespace

void ZipReader::Closer::operator()(zip* archive) const { zip_discard(archive); }

void ZipReader::Entry::Closer::operator()(zip_file* file) const { zip_fclose(file); }

ZipReader::ZipReader(int descriptor) {
    int code = ZIP_ER_OK;
    // Why a file is of no use is left for libzip to say.
    archive_.reset(TryToMap(file_, descriptor) ? OpenMapped(code) : OpenThroughCopy(descriptor, code));
    const int systemError = errno;
    if (!archive_) throw KWBExcep("cannot open the archive: " + ErrorText(code, systemError));
}

// libzip weighs every end record in the tail against the others. It is shown only those that can change what it
// lists, and is spared an archive that would cost it far more than an ordinary one.
zip* ZipReader::OpenMapped(int& code) {
    const std::string_view bytes = file_.Data();
    const EndRecordSurvey survey = SurveyEndRecords(bytes);
    if (WeighZipOpening(bytes, survey) != ZipOpenCost::Ordinary) {
        code = ZIP_ER_INCONS;
        return nullptr;
    }
    const std::string_view head = bytes.substr(0, bytes.size() - std::min(bytes.size(), kZipTailSize));
    tail_ = bytes.substr(head.size());

    for (const size_t offset : survey.needless) tail_[offset - head.size()] = '\0';
    const zip_buffer_fragment_t fragments[] = {FragmentOf(head), FragmentOf(tail_)};
    zip* archive = OpenFragments(std::span(fragments).subspan(head.empty() ? 1 : 0), code);
    for (const size_t offset : survey.needless) tail_[offset - head.size()] = bytes[offset];
    return archive;
}

std::vector<std::string> ZipReader::ListEntries() const {
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count < 0) throw KWBExcep("zip_get_num_entries failed");

    std::vector<std::string> names;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        const char* name = zip_get_name(archive_.get(), index, 0);
        if (!name) {
            throw KWBExcep("zip_get_name failed for index " + std::to_string(index) + ": " +
                           zip_strerror(archive_.get()));
        }
        names.emplace_back(name);
    }
    return names;
}

ZipReader::Entry ZipReader::OpenContainedFile(uint64_t index) {
    if (zip_file* file = zip_fopen_index(archive_.get(), index, 0)) return Entry(file);

    const std::string reason = zip_strerror(archive_.get());
    const std::string name(OrEmpty(zip_get_name(archive_.get(), index, 0)));
    throw KWBExcep("cannot open contained file '" + name + "': " + reason);
}

size_t ZipReader::Entry::Read(std::span<char> buffer) {
    const zip_int64_t count = zip_fread(file_.get(), buffer.data(), buffer.size());
    if (count < 0) throw KWBExcep("failure while reading file");
    return static_cast<size_t>(count);
}

}  // namespace kwb

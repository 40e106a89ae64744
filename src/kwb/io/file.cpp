#include "kwb/io/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <limits>
#include <utility>

#include "kwb/io/file_system.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace kwb {
namespace {

static_assert(std::endian::native == std::endian::little, "integers are stored as they lie in memory");

constexpr int kTempNameTries = 4;
constexpr size_t kReadChunk = 16 * 1024;
constexpr char kShortWrite[] = "CFile::Write() - fwrite return less then expected";
constexpr char kWriteWhileClosed[] = "CFile::Write() - fp is NULL";
constexpr char kTooLarge[] = "kwb::CFile-ReadAll() - file too large";

// All zero for a closed file.
struct stat StatusOf(int descriptor) {
    struct stat status {};
    fstat(descriptor, &status);
    return status;
}

// How a file system, or a kernel, says that it has no files without a name.
bool CannotMakeUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The next byte, or EOF at the end of the file.
int NextByte(std::FILE* stream) {
    const int byte = getc_unlocked(stream);
    if (byte == EOF && ferror_unlocked(stream)) throw CFile::CException("kwb::CFile::ReadChar() - fgetc failed", errno);
    return byte;
}

void RefuseForeignFolder(std::string_view path, const char* message) {
    if (const int error = CheckOwnFolder(path)) throw CFile::CException(message, error);
}

// The open(2) flags of an fopen mode. Only the first character and a '+' among the others count.
int OpenFlagsOf(std::string_view mode) {
    const bool update = mode.find('+') != mode.npos;
    int flags = O_CLOEXEC | O_NOCTTY | (update ? O_RDWR : mode.starts_with('r') ? O_RDONLY : O_WRONLY);
    if (mode.starts_with('w')) flags |= O_CREAT | O_TRUNC;
    if (mode.starts_with('a')) flags |= O_CREAT | O_APPEND;
    return flags;
}

// Opening a FIFO waits for its other end, so the open does not block, and what it finds is looked at first. What is
// only read must be a plain file: a FIFO or a device left in the place of one never ends. A writer may name a device.
CHandle OpenDescriptor(std::string_view path, std::string_view mode) {
    RefuseForeignFolder(path, "fopen failed");
    const int flags = OpenFlagsOf(mode);
    CHandle descriptor(open(std::string(path).c_str(), flags | O_NONBLOCK, 0666));
    if (!descriptor) throw CFile::CException("fopen failed", errno);
    const mode_t type = StatusOf(descriptor.Get()).st_mode & S_IFMT;
    if (type == S_IFDIR) throw CFile::CException("fopen failed", EISDIR);
    if (type != S_IFREG && (flags & O_ACCMODE) == O_RDONLY) throw CFile::CException("fopen failed", EINVAL);
    fcntl(descriptor.Get(), F_SETFL, flags & O_APPEND);
    return descriptor;
}

}  // namespace

CFile::CException::CException(const std::string& message, int32_t error) : runtime_error(message), error_(error) {}

std::string CFile::CException::FullMessage() const { return std::string(what()) + " (" + std::to_string(error_) + ")"; }

void CFile::Open(std::string_view path, const char* mode) {
    Discard();
    CHandle descriptor = OpenDescriptor(path, mode);
    stream_.reset(fdopen(descriptor.Get(), mode));
    if (!stream_) throw CException("fopen failed", errno);
    (void)descriptor.Detach();
}

void CFile::Open(std::string_view path, OpenFlags flags) {
    Open(path, flags.write ? (flags.binary ? "wb" : "w") : (flags.binary ? "rb" : "r"));
}

std::string CFile::CreateTemp(const TempNaming& naming, FilePermissions permissions) {
    Discard();
    const mode_t mode = permissions == FilePermissions::Private ? 0600 : 0666;
    int error = 0;
    for (int tries = 0; tries < kTempNameTries; ++tries) {
        std::string path = MakeUniqueTempName(naming);
        RefuseForeignFolder(path, "open failed");
        CHandle descriptor(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (descriptor) stream_.reset(fdopen(descriptor.Get(), "w+b"));
        if (stream_) {
            (void)descriptor.Detach();
            return path;
        }
        error = errno;
        if (descriptor) RemoveFile(path);
        if (error == ENOENT) RemakeIfGone(path.substr(0, path.rfind('/') + 1));
    }
    throw CException("open failed", error);
}

void CFile::CreateUnnamedTemp(const TempNaming& naming) {
    Discard();
    const std::string directory = naming.directory.empty() ? "." : naming.directory;
    RefuseForeignFolder(JoinPath(directory, "."), "open failed");
    // Without O_EXCL, whoever holds the descriptor could still give the file a name.
    const auto openUnnamed = [&] {
        return CHandle(open(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
    };
    CHandle descriptor = openUnnamed();
    // Another thread may have made the folder again in the meantime; then it is there all the same.
    if (!descriptor && errno == ENOENT) {
        RemakeIfGone(directory);
        descriptor = openUnnamed();
    }
    if (!descriptor && CannotMakeUnnamedFiles(errno)) {
        if (!RemoveFile(CreateTemp(naming))) {
            const int error = errno;
            Discard();
            throw CException("unlink failed", error);
        }
        return;
    }
    if (descriptor) stream_.reset(fdopen(descriptor.Get(), "w+b"));
    if (!stream_) throw CException("open failed", errno);
    (void)descriptor.Detach();
    unreachable_ = true;
}

void CFile::Close() {
    if (!stream_) return;
    int error = std::exchange(writeError_, 0);
    if (std::fclose(stream_.release()) != 0 && error == 0) error = errno;
    unreachable_ = false;
    if (error != 0) throw CException(kShortWrite, error);
}

void CFile::Discard() noexcept {
    stream_.reset();
    writeError_ = 0;
    unreachable_ = false;
}

int CFile::Descriptor() const { return stream_ ? fileno(stream_.get()) : -1; }

int64_t CFile::ModifiedTime() const { return StatusOf(Descriptor()).st_mtime; }

std::optional<char> CFile::ReadChar() {
    std::FILE* stream = OpenStream("kwb::CFile::ReadChar() - fp is NULL");
    if (std::feof(stream)) return std::nullopt;
    return static_cast<char>(NextByte(stream));
}

bool CFile::ReadLine(std::string& line, bool keepEmpty) {
    std::FILE* stream = OpenStream("kwb::CFile::ReadLine() - fp is NULL");
    line.clear();
    int byte;
    while ((byte = NextByte(stream)) != EOF && byte != '\n') line += static_cast<char>(byte);
    if (line.ends_with('\r')) line.pop_back();
    return byte != EOF && (keepEmpty || !line.empty());
}

std::string CFile::ReadAll() { return ReadAll(std::numeric_limits<uint64_t>::max()); }

std::string CFile::ReadAll(uint64_t maxSize) {
    if (!stream_) throw CException("kwb::CFile::ReadAll() - m_pFile is null", -1);
    // A sparse file may claim gigabytes that take no room on the disk, and would all be read.
    const auto size = static_cast<uint64_t>(StatusOf(Descriptor()).st_size);
    if (size > maxSize) throw CException(kTooLarge, EFBIG);
    std::string content;
    content.reserve(size);
    char chunk[kReadChunk];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, stream_.get())) {
        if (count > maxSize - content.size()) throw CException(kTooLarge, EFBIG);
        content.append(chunk, count);
    }
    if (const int flag = std::ferror(stream_.get())) throw CException("kwb::CFile-ReadAll() - fread failed", flag);
    return content;
}

size_t CFile::ReadSome(std::span<char> buffer) {
    std::FILE* stream = OpenStream("CFile::Read() - fp is NULL");
    if (buffer.empty()) return 0;
    const size_t count = std::fread(buffer.data(), 1, buffer.size(), stream);
    if (std::ferror(stream)) throw CException("CFile::Read() - fread failed", errno);
    return count;
}

void CFile::ReadExactly(std::span<char> buffer) {
    if (ReadSome(buffer) < buffer.size()) throw CException("CFile::Read() - unexpected end of file", ENODATA);
}

void CFile::Write(std::string_view bytes) {
    std::FILE* stream = OpenStream(kWriteWhileClosed);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) < bytes.size()) FailWrite();
}

size_t CFile::WriteLine(std::string_view line) {
    constexpr std::string_view kLineEnd = "\r\n";
    if (!stream_) return 0;
    Write(line);
    Write(kLineEnd);
    return line.size() + kLineEnd.size();
}

void CFile::Flush() {
    if (std::fflush(OpenStream(kWriteWhileClosed)) != 0 || writeError_ != 0) FailWrite();
}

void CFile::Rewind() {
    Flush();
    if (std::fseek(stream_.get(), 0, SEEK_SET) != 0) throw CException("fseek failed", errno);
}

void CFile::SyncToDisk() {
    Flush();
    if (fsync(Descriptor()) != 0) throw CException("fsync failed", errno);
}

void CFile::AppendOnly() {
    const int descriptor = fileno(OpenStream(kWriteWhileClosed));
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_APPEND) != 0) throw CException("fcntl failed", errno);
}

std::FILE* CFile::OpenStream(const char* messageWhenClosed) const {
    if (!stream_) throw CException(messageWhenClosed, EBADF);
    return stream_.get();
}

void CFile::FailWrite() {
    if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    throw CException(kShortWrite, writeError_);
}

std::string ReadWholeFile(std::string_view path, uint64_t maxSize) { return CFile(path, "rb").ReadAll(maxSize); }

std::string ReadThroughDescriptor(int descriptor, uint64_t size) {
    if (size > std::numeric_limits<size_t>::max()) throw CFile::CException(kTooLarge, EFBIG);
    std::string content(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t count = pread(descriptor, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw CFile::CException("pread failed", errno);
        if (count == 0) throw CFile::CException("file cut short", ENODATA);
        done += static_cast<size_t>(count);
    }
    return content;
}

}  // namespace kwb

// A stand-in for the scanning library. It finds made-up byte patterns, and no real malware.
// It is strict about its life cycle, so that a wrapper that initialises it twice or releases it early is found out.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#pragma GCC visibility push(default)
#include "src/av/library_interface.h"
#pragma GCC visibility pop
#include "standins/av_library/scanner.hpp"

using standin::av::Scanner;

namespace {

constexpr int32_t kFailed = -1;
constexpr int32_t kAlreadyInitialised = 3;

// Guards the three variables below, but is not held while a Scanner works. A callback raised
// during a scan can therefore call vseGet, which locks it again.
std::mutex mutex;
// A host may fork while its threads scan: the child gets the lock free, and the state as the parent left it.
[[maybe_unused]] const int forkSafe =
    pthread_atfork([] { mutex.lock(); }, [] { mutex.unlock(); }, [] { mutex.unlock(); });
bool initialised = false;
VseHandle lastHandle = 0;
// A map leaves its elements in place, so a pointer from Find survives contexts that come and go
// beside it. It ends with the release of its own handle, which must wait until calls on that
// handle are over.
std::map<VseHandle, Scanner> scanners;

Scanner* Find(VseHandle handle) {
    const std::lock_guard lock(mutex);
    const auto found = scanners.find(handle);
    return found == scanners.end() ? nullptr : &found->second;
}

bool IsText(uint32_t query) { return query == VSE_GET_DEFINITION_VERSION || query == VSE_GET_DETECTION_NAME; }

// Reads from the descriptor's current position and leaves it open. After a read error the part
// already read is dropped, so a scan does not pass off half a file as the whole.
std::optional<std::string> ReadDescriptor(int descriptor) {
    std::string content;
    char chunk[1 << 16];
    ssize_t count = 0;
    while ((count = read(descriptor, chunk, sizeof chunk)) > 0) content.append(chunk, count);
    return count == 0 ? std::optional(content) : std::nullopt;
}

// The two pointers change their meaning with the code. For a buffer they are its bytes and the
// address of a 64-bit length; for a file the first is the descriptor number itself, cast to a
// pointer; for a merge the name and the second are the paths of the two increments.
[[maybe_unused]] bool Execute(Scanner& scanner, uint32_t code, const char* name, const void* first,
                              const void* second) {
    switch (code) {
        case VSE_EXEC_SCAN_BUFFER:
            return scanner.Scan(name, {static_cast<const char*>(first), *static_cast<const uint64_t*>(second)});
        case VSE_EXEC_SCAN_FILE: {
            const auto content = ReadDescriptor(static_cast<int>(reinterpret_cast<intptr_t>(first)));
            return content && scanner.Scan(name, *content);
        }
        case VSE_EXEC_MERGE:
            // Only the files change. This scanner keeps the definitions it was created with, and a
            // new context is needed to load the merged ones.
            return standin::av::MergeDefinitions(scanner.Folder(), name, static_cast<const char*>(second));
        default:
            return false;
    }
}

// Reads without waiting for a writer to come, and then until none holds the file open.
void ReadToTheEnd(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return;
    // Created after the open, so whoever sees this file knows that the FIFO already has its
    // reader.
    close(open((path + ".held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    for (char chunk[256];;) {
        const ssize_t count = read(file, chunk, sizeof chunk);
        // On a FIFO, 0 means that no writer is left, while EAGAIN means that one is there but has
        // sent nothing yet.
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) break;
        pollfd wanted{.fd = file, .events = POLLIN};
        // Sleeps without a time limit until data comes or the last writer leaves; a hang-up wakes
        // poll without being asked for.
        if (count < 0) poll(&wanted, 1, -1);
    }
    close(file);
}

void PlayInitReads(const standin::av::Definitions& definitions) {
    constexpr std::string_view kPlay = "init-reads ";
    for (const std::string& fault : definitions.faults) {
        if (fault.starts_with(kPlay)) ReadToTheEnd(fault.substr(kPlay.size()));
    }
}

}  // namespace

int32_t vseGlobalInit(void*) {
    const std::lock_guard lock(mutex);
    // The flag is set either way and no calls are counted: after two calls, the second of which
    // returns 3, a single release undoes both.
    return std::exchange(initialised, true) ? kAlreadyInitialised : VSE_OK;
}

int32_t vseGlobalRelease() {
    const std::lock_guard lock(mutex);
    // A refusal leaves the library initialised, so the release can be repeated once the contexts
    // are gone.
    if (!scanners.empty()) return kFailed;
    return std::exchange(initialised, false) ? VSE_OK : VSE_NOT_INITIALISED;
}

int32_t vseInit(uint32_t, uint32_t interfaceVersion, const char* definitionFolder, VseCallback callback,
                void* userContext, VseHandle* handle) {
    // Loading and the scripted reads come before the lock, as they may block for long and would
    // hold up the calls on other contexts.
    auto definitions = standin::av::LoadDefinitions(definitionFolder);
    if (definitions) PlayInitReads(*definitions);
    const std::lock_guard lock(mutex);
    if (!initialised || !definitions || interfaceVersion != VSE_INIT_INTERFACE) return kFailed;
    const VseHandle id = *handle = ++lastHandle;
    // The lambda outlives this call, so it copies the id instead of reading it through the
    // caller's pointer.
    scanners.try_emplace(id, definitionFolder, std::move(*definitions),
                         [=](uint32_t event) { callback(id, event, userContext); });
    return VSE_OK;
}

int32_t vseRelease(VseHandle handle) {
    const std::lock_guard lock(mutex);
    return scanners.erase(handle) ? VSE_OK : kFailed;
}

int32_t vseGet(VseHandle handle, uint32_t code, uint32_t parameter, void* buffer, uint64_t size) {
    const Scanner* const scanner = Find(handle);
    auto answer = scanner ? scanner->Get(code, parameter) : std::nullopt;
    // A text is counted with its final NUL. An answer shorter than the buffer is accepted and
    // leaves the rest of it untouched.
    if (!answer || answer->size() > size) return kFailed;
    // With a buffer of 5 bytes, the name "ab" arrives as "ab###": the NUL is dropped and the whole
    // size filled.
    if (IsText(code) && scanner->Plays("no-nul")) {
        answer->pop_back();
        answer->resize(size, '#');
    }
    answer->copy(static_cast<char*>(buffer), size);
    return VSE_OK;
}

int32_t vseSet(VseHandle handle, uint32_t code, uint32_t parameter, const void* value, uint64_t size) {
    Scanner* const scanner = Find(handle);
    if (!scanner || size != sizeof(uint32_t)) return kFailed;
    scanner->Set(code, parameter, *static_cast<const uint32_t*>(value));
    return VSE_OK;
}

#ifndef STANDIN_AV_INCOMPLETE
int32_t vseExec(VseHandle handle, uint32_t code, const char* name, const void* first, const void* second) {
    Scanner* const scanner = Find(handle);
    // The exception of the "throw" fault is not caught here and travels on to the caller.
    return scanner && Execute(*scanner, code, name, first, second) ? VSE_OK : kFailed;
}
#endif

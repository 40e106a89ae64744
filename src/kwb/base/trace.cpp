#include "kwb/base/trace.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kwb/base/singleton.hpp"
#include "kwb/platform/process.hpp"
#include "kwb/platform/system_error.hpp"
#include "kwb/platform/trace_channel.hpp"

namespace kwb {
namespace {

struct Tracer {
    CTraceChannel trace{kTraceChannelName};
    CTraceChannel diag{kDiagChannelName};
    std::atomic<TraceCallback> callback{nullptr};

    const std::string banner = "KwbTrace Init: Process: " + ExecutablePath();

    // The banner waits for the first reader, and no other record overtakes it.
    void WriteTrace(const char* text) {
        if (!trace.HasReader()) return;
        BannerTurn& turn = KWBForkSingleton<BannerTurn>::Instance();
        if (!turn.sent) {
            const std::lock_guard lock(turn.mutex);
            if (!turn.sent) turn.sent = trace.Write(banner);
        }
        if (turn.sent) trace.Write(text);
    }

private:
    // Each process, a child that fork() made too, opens its records with a banner of its own; and a thread of the
    // parent may have held the lock.
    struct BannerTurn {
        std::mutex mutex;
        std::atomic<bool> sent{false};
    };
};

Tracer& TheTracer() { return KWBSingleton<Tracer>::Instance(); }

// Records are written from deep inside nests of parts, on host threads with small stacks: a record is formatted only
// when somebody listens, in a frame of its own, and only a short one on the stack. A longer one goes to the heap, and
// where the heap is out, its head is still traced.
constexpr size_t kShortRecordBytes = 512;

class Record {
public:
    [[gnu::format(printf, 2, 0)]] Record(const char* format, va_list arguments) {
        va_list again;
        va_copy(again, arguments);
        const int length = std::vsnprintf(short_, sizeof short_, format, arguments);
        if (length < 0) short_[0] = '\0';
        if (length >= static_cast<int>(sizeof short_)) {
            const size_t bytes = std::min(static_cast<size_t>(length), kMaxFormattedLength) + 1;
            long_.reset(static_cast<char*>(std::malloc(bytes)));
            if (long_) std::vsnprintf(long_.get(), bytes, format, again);
        }
        va_end(again);
    }

    const char* Text() const { return long_ ? long_.get() : short_; }

private:
    struct Free {
        void operator()(char* text) const { std::free(text); }
    };

    char short_[kShortRecordBytes];
    std::unique_ptr<char, Free> long_;
};

[[gnu::noinline, gnu::format(printf, 1, 0)]] void WriteTrace(const char* format, va_list arguments) {
    const Record record(format, arguments);
    TheTracer().WriteTrace(record.Text());
}

[[gnu::noinline, gnu::format(printf, 4, 0)]] void WriteDiag(Tracer& tracer, TraceCallback callback, int32_t level,
                                                            const char* format, va_list arguments) {
    const Record record(format, arguments);
    tracer.WriteTrace(record.Text());
    tracer.diag.Write(record.Text());
    if (callback) callback(level, record.Text());
}

}  // namespace

bool IsTracing() noexcept { return TheTracer().trace.HasReader(); }

void KwbTrace(const char* format, ...) noexcept {
    const CKeepErrno keepErrno;
    if (!IsTracing()) return;

    va_list arguments;
    va_start(arguments, format);
    WriteTrace(format, arguments);
    va_end(arguments);
}

void KwbTraceDiag(int32_t level, const char* format, ...) noexcept {
    const CKeepErrno keepErrno;
    Tracer& tracer = TheTracer();
    const TraceCallback callback = tracer.callback;
    if (!callback && !tracer.trace.HasReader() && !tracer.diag.HasReader()) return;

    va_list arguments;
    va_start(arguments, format);
    WriteDiag(tracer, callback, level, format, arguments);
    va_end(arguments);
}

void KwbTraceAssert(const char* expression, const char* file, int line) noexcept {
    KwbTrace("Assertion failed: Tid: %d, Expr: %s, file %s, line %d\n", CurrentThreadId(), expression, file, line);
}

void KwbSetTraceCallback(TraceCallback callback) noexcept { TheTracer().callback = callback; }

}  // namespace kwb

#include "kwb/base/trace.hpp"

#include <cstdio>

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

// On the stack, so that running out of memory can be traced too.
struct Line {
    [[gnu::format(printf, 2, 0)]] Line(const char* format, va_list arguments) {
        if (std::vsnprintf(text, sizeof text, format, arguments) < 0) text[0] = '\0';
    }

    char text[kMaxFormattedLength + 1];
};

}  // namespace

bool IsTracing() noexcept { return TheTracer().trace.HasReader(); }

void KwbTrace(const char* format, ...) noexcept {
    const CKeepErrno keepErrno;
    if (!IsTracing()) return;

    va_list arguments;
    va_start(arguments, format);
    const Line line(format, arguments);
    va_end(arguments);
    TheTracer().WriteTrace(line.text);
}

void KwbTraceDiag(int32_t level, const char* format, ...) noexcept {
    const CKeepErrno keepErrno;
    Tracer& tracer = TheTracer();
    const TraceCallback callback = tracer.callback;
    if (!callback && !tracer.trace.HasReader() && !tracer.diag.HasReader()) return;

    va_list arguments;
    va_start(arguments, format);
    const Line line(format, arguments);
    va_end(arguments);
    tracer.WriteTrace(line.text);
    tracer.diag.Write(line.text);
    if (callback) callback(level, line.text);
}

void KwbTraceAssert(const char* expression, const char* file, int line) noexcept {
    KwbTrace("Assertion failed: Tid: %d, Expr: %s, file %s, line %d\n", CurrentThreadId(), expression, file, line);
}

void KwbSetTraceCallback(TraceCallback callback) noexcept { TheTracer().callback = callback; }

}  // namespace kwb

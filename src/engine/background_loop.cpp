/*
 * Repeats a job with a pause in between: an exception from one cycle is traced and the loop goes
 * on, while a cancellation passes through and ends it.
 */
#include "engine/background_loop.hpp"

#include "center/background_thread.hpp"
#include "core/error_record.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

constexpr kwb::Seconds kCyclePause{5};

void RunGuarded(EngineContext& context, const char* name, const BackgroundCycle& cycle) {
    try {
        // The session is fetched inside the try, so failing to get one also costs just this cycle.
        cycle(context.Broker().GetSession());
    } catch (const CException& error) {
        const bool isUsual = TypeOf(error) != ErrorType::Authentication && TypeOf(error) != ErrorType::Message;
        kwb::KwbTrace("%s - %s%s\n", name, isUsual ? "" : "Caught CException: ", error.Text());
    } catch (const std::exception& error) {
        kwb::KwbTrace("%s - Caught exception: %s\n", name, error.what());
    } catch (...) {
        // The catch-all receives a thread's cancellation too, which must travel on or the thread
        // would keep looping.
        kwb::RethrowIfCancellation();
        kwb::KwbTrace("%s - Got unknown exception", name);
    }
}

}  // namespace

void RunBackgroundLoop(EngineContext& context, const char* name, const BackgroundCycle& cycle) {
    const BackgroundThreadFlag background;
    do {
        // Asked anew in each round, so a change takes effect without restarting the thread.
        if (context.MayWorkInBackground()) RunGuarded(context, name, cycle);
    } while (!kwb::WaitForStop(kCyclePause));
}

}  // namespace VORNSDK

#pragma once

#include <functional>

#include "engine/engine_context.hpp"

namespace VORNSDK {

using BackgroundCycle = std::function<void(const CPtr<CSession>&)>;

// The body of an engine thread: runs `cycle` at once and then every five seconds, while background work is allowed and
// a session can be had. A failure is traced under `name` and costs only that cycle. Ends when the thread is stopped.
void RunBackgroundLoop(EngineContext& context, const char* name, const BackgroundCycle& cycle);

}  // namespace VORNSDK

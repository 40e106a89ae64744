#pragma once

namespace kwb::http {

class CUrlInitializer {
public:
    // Runs libcurl's process-wide initialisation, once. It is never undone: at exit, the threads of an engine
    // that was not closed may still be inside libcurl.
    static void EnsureGlobalInit();
};

}  // namespace kwb::http

#pragma once

namespace VORNSDK {

// Marks the calling thread as one of the engine's own for as long as it lives. Such a thread may always try to connect,
// and its failures never wake the network thread.
class [[nodiscard]] BackgroundThreadFlag {
public:
    BackgroundThreadFlag();
    BackgroundThreadFlag(const BackgroundThreadFlag&) = delete;
    ~BackgroundThreadFlag();

    static bool IsSet();

private:
    const bool wasSet_;
};

}  // namespace VORNSDK

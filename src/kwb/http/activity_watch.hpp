#pragma once

#include <cstdint>

namespace kwb::http {

// Tells one background job whether any engine of the process has been used since the job last looked.
// Mark() may be called from any thread; a watch belongs to one thread at a time.
class ActivityWatch {
public:
    // A new watch has seen no activity, unless it is told to start as if it had.
    explicit ActivityWatch(bool active = false);

    // Makes every watch active. Writes to shared memory only once between two calls of Clear().
    static void Mark() noexcept;

    bool IsActive() const;
    void Clear();

private:
    uint64_t clearedAt_;
};

}  // namespace kwb::http

#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <string>

namespace test {

// While it lives, this process's user may start only `more` threads or processes beyond those it runs already; a start
// beyond them fails with EAGAIN. The system holds neither root nor a thread with the power to raise limits to such a
// limit, so root is meanwhile counted as an unprivileged user, and the calling thread, with those that it starts, gives
// up that power. All of it is undone at the end, for the tests that follow.
class FewThreads {
public:
    explicit FewThreads(int more);
    FewThreads(const FewThreads&) = delete;
    ~FewThreads();

    // Empty while the limit holds. Otherwise why it could not be set, and then nothing has changed.
    const std::string& Refusal() const { return refusal_; }

private:
    bool CountRootAsUnprivileged();
    bool GiveUpExemptions();
    bool LowerLimit(int more);
    void Undo();

    std::string refusal_;
    bool uidChanged_ = false;
    bool powersChanged_ = false;
    bool limitChanged_ = false;
    rlimit previousLimit_{};
    uint32_t previousPowers_[2]{};
};

}  // namespace test

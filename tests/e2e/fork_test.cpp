#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/support/av_fixture.hpp"
#include "tests/support/descriptors.hpp"
#include "tests/support/raw_server.hpp"

namespace test {
namespace {

// What a child of the process would take with it into another program: descriptors without close-on-exec, each by
// number and inode.
std::set<std::pair<int, ino_t>> HandedOnByExec() {
    std::set<std::pair<int, ino_t>> handedOn;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename());
        struct stat status;
        if (fcntl(descriptor, F_GETFD) == 0 && fstat(descriptor, &status) == 0) {
            handedOn.emplace(descriptor, status.st_ino);
        }
    }
    return handedOn;
}

// libcurl opens the pair of stream sockets that wakes each of its multi handles without close-on-exec, and says not
// which they are, so the engine leaves them. No descriptor of the engine's own is such a socket.
bool IsLibcurlWakeUpEnd(int descriptor) {
    int domain = 0;
    int type = 0;
    socklen_t size = sizeof domain;
    if (getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) return false;
    size = sizeof type;
    return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

// The exit code of a child, or -1 when it had not ended within the patience, and was killed.
int ExitCodeOf(pid_t child) {
    int status = 0;
    if (!Eventually([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Scans in threads of its own until it is destroyed.
class ScanningThreads {
public:
    ScanningThreads(ZSDKMain* engine, int count) {
        for (int n = 0; n < count; ++n) {
            threads_.emplace_back([this, engine] {
                while (!stop_)
                    ZSDKAVScanResultList_Close(ZSDKMain_ClassifyObject(engine, MemoryStream("<alpha>"), "a"));
            });
        }
    }
    ~ScanningThreads() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class Fork : public AVFixture {
protected:
    // Whatever failed, the scans that were held come to their end before their threads are joined.
    ~Fork() override {
        if (holder_ >= 0) close(holder_);
    }

    // A scan of the parent that reads the definitions until `Release`, so that a fork meanwhile finds it there.
    void HoldAScanInTheDefinitions() {
        ASSERT_EQ(mkfifo(held_.c_str(), 0600), 0);
        holder_ = open(held_.c_str(), O_RDWR | O_CLOEXEC);
        WriteDefinitions(std::string(kThreats) + "!init-reads " + held_);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(held_ + ".held"); }));
    }
    void Release() {
        WriteDefinitions(kThreats);
        close(std::exchange(holder_, -1));
    }

    // In the child: makes, uses and closes an engine of its own, then closes the one that it inherited. Its exit code
    // says what failed.
    int RunChild(ZSDKMain* inherited, int go) {
        close(holder_);
        char byte;
        if (read(go, &byte, 1) != 1) return 10;
        try {
            Engine own = Start(AVKeys());
            if (Scan(own, "<alpha>") != kAlpha) return 11;
            for (const auto& descriptor : HandedOnByExec()) {
                if (!handedOnBefore_.contains(descriptor) && !IsLibcurlWakeUpEnd(descriptor.first)) return 12;
            }
        } catch (...) {
            return 13;
        }
        return ZSDKMain_Close(inherited) == 0 ? 0 : 14;
    }

    const std::set<std::pair<int, ino_t>> handedOnBefore_ = HandedOnByExec();
    const std::string held_ = folder.Path("held");
    int holder_ = -1;
    Engine parent_;
    std::optional<ScanningThreads> scanning_;
};

// Whatever the parent's threads were doing at the fork, a child can make, use and close an engine of its own, and
// close the one that it inherited; no descriptor of either is handed on to the programs that a child starts; and a
// child that uses no engine takes nothing of one.
TEST_F(Fork, AChildMakesUsesAndClosesEnginesWhateverTheParentsThreadsDo) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer lets no child of a process with threads start threads of its own";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the allocator of AddressSanitizer stays locked in a child when another thread held it at the fork";
#endif
    parent_ = StartScanning();
    scanning_.emplace(parent_, 3);
    HoldAScanInTheDefinitions();

    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) _exit(RunChild(parent_, go[0]));
    const pid_t bystander = fork();
    if (bystander == 0) _exit(InotifyInstances());
    Release();
    ASSERT_EQ(write(go[1], "g", 1), 1);

    EXPECT_EQ(ExitCodeOf(child), 0);
    EXPECT_EQ(ExitCodeOf(bystander), 0);
    EXPECT_EQ(Scan(parent_, "<alpha>"), kAlpha);
    close(go[0]);
    close(go[1]);
}

// The list of public suffixes belongs to the process, and a thread downloads it under a lock of the process. Here the
// parent's download hangs, and a child starts an engine of its own meanwhile; the child's own download is refused.
TEST_F(Fork, AChildStartsWhileAThreadOfTheParentDownloadsTheSuffixList) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer lets no child of a process with threads start threads of its own";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the allocator of AddressSanitizer stays locked in a child when another thread held it at the fork";
#endif
    std::atomic<bool> first{true};
    std::optional<RawServer> lists(std::in_place, [&](RawConnection& connection) {
        if (!connection.Read()) return;
        if (first.exchange(false)) return connection.WaitUntilClosed();
        connection.Send(RawResponse("404 Not Found", ""));
    });
    CenterSends("X-WebSec-MozillaTLDEnabled", "1");
    CenterSends("X-WebSec-MozillaURLList", "http://127.0.0.1:" + std::to_string(lists->Port()) + "/tld");
    auto downloading = std::async(std::launch::async, [&] {
        const Engine engine = Start();
        ZSDKUrlCat_Close(ZSDKMain_ClassifyUrl(engine, "www.example.com"));
    });
    ASSERT_TRUE(Eventually([&] { return lists->ConnectionCount() == 1; }));

    const pid_t child = fork();
    if (child == 0) {
        try {
            const Engine own = Start();
            ZSDKUrlCat* const category = ZSDKMain_ClassifyUrl(own, "www.example.com");
            if (!category) _exit(11);
            ZSDKUrlCat_Close(category);
        } catch (...) {
            _exit(12);
        }
        _exit(0);
    }
    EXPECT_EQ(ExitCodeOf(child), 0);
    lists.reset();
    downloading.get();
}

}  // namespace
}  // namespace test

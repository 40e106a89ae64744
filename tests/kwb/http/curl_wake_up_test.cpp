#include "kwb/http/curl_wake_up.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <barrier>
#include <filesystem>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace kwb::http {
namespace {

// Descriptors without close-on-exec, each by number and inode: what a program that the process starts inherits.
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

// Engines that start on several host threads at once make their handles together.
TEST(CurlWakeUp, HandlesMadeOnManyThreadsAtOnceHandOnNothing) {
    constexpr int kThreads = 8;
    const auto before = HandedOnByExec();
    for (int round = 0; round < 5; ++round) {
        std::vector<NativeCurlHandle> made(kThreads);
        std::barrier together(kThreads);
        std::vector<std::jthread> threads;
        for (int n = 0; n < kThreads; ++n) {
            threads.emplace_back([&, n] {
                together.arrive_and_wait();
                made[n] = NewMultiHandle();
            });
        }
        threads.clear();
        for (const auto& descriptor : HandedOnByExec()) EXPECT_TRUE(before.contains(descriptor)) << "round " << round;
        for (NativeCurlHandle multi : made) {
            ASSERT_NE(multi, nullptr);
            curl_multi_cleanup(multi);
        }
    }
}

}  // namespace
}  // namespace kwb::http

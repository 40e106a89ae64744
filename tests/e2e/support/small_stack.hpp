#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace test {

// The smallest stack that the guide lets a host give its threads, and the parts of each message of the deepest mail.
// The sanitizers make every frame many times as large, and would take minutes over 100 parts in each message: 32 still
// take more than the stack that the levels calling each other directly may, in every one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr size_t kSmallestStack = 4 << 20;
inline constexpr int kDeepestParts = 32;
#else
inline constexpr size_t kSmallestStack = 64 << 10;
inline constexpr int kDeepestParts = 100;
#endif

// Runs `work` on a thread of its own with a stack of `stackBytes`.
inline void RunOnStackOf(size_t stackBytes, std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const auto run = [](void* work) -> void* {
        (*static_cast<std::function<void()>*>(work))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace test

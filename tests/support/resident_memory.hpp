#pragma once

namespace test {

// What the process holds in memory, in MiB, as /proc/self/status gives it.
double ResidentMegabytes();
// The most that it has held since the last ResetResidentPeak.
double PeakResidentMegabytes();

// Gives back what malloc keeps of freed memory, and makes the present figure the peak.
void ResetResidentPeak();

}  // namespace test

// What the sanitizers do to the figures above, for tests (the macros need GoogleTest). ThreadSanitizer's shadow grows
// with every byte written; AddressSanitizer holds on to what is freed and pads what is allocated, which matters only
// where a test frees much on the way.
#if defined(__SANITIZE_THREAD__)
#define SKIP_WHERE_MEMORY_IS_SHADOWED() \
    GTEST_SKIP() << "the shadow memory of ThreadSanitizer grows with every byte written"
#else
#define SKIP_WHERE_MEMORY_IS_SHADOWED() static_cast<void>(0)
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_FREED_MEMORY_IS_KEPT() \
    GTEST_SKIP() << "AddressSanitizer holds on to what is freed, and pads what is allocated"
#else
#define SKIP_WHERE_FREED_MEMORY_IS_KEPT() SKIP_WHERE_MEMORY_IS_SHADOWED()
#endif

namespace test {

// False where a sanitizer makes the figures above mean little.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryIsMeasured = false;
#else
inline constexpr bool kMemoryIsMeasured = true;
#endif

}  // namespace test

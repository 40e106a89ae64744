#pragma once

#include <gmock/gmock.h>

#include <string>

#include "standins/center/center.hpp"
#include "standins/center/login.hpp"
#include "tests/e2e/support/host.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/waiting.hpp"

namespace test {

// Engines of the real libvornsdk.so, with a stand-in Center and a folder of their own.
class EngineFixture : public testing::Test {
protected:
    explicit EngineFixture(const standin::CenterOptions& options = {}) : center(options) {}

    // `keys` ("A=1;B=2") come first, so they override the fixture's.
    std::string Config(const std::string& keys = "") const;

    // Without background connections: the Center hears only what the test's own calls send. Both throw when the engine
    // does not start, which fails the test.
    Engine Start(const std::string& keys = "") const;
    Engine StartWithBackground(const std::string& keys = "") const;

    // What the Center sends at the next login.
    void CenterSends(const std::string& name, const std::string& value) { Login().Set(name, value); }
    standin::Login& Login() { return center.Service<standin::Login>(); }

    static constexpr int32_t kNoCounter = -1;
    static int32_t Counter(ZSDKMain* engine, const char* name);

    TempFolder folder;  // TempDir
    standin::Center center;
};

// Whether this thread's error record holds that failure: EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_COMM, 202)).
// It then drops the record, so that a stale one cannot satisfy the next check.
testing::AssertionResult FailedWith(int32_t type, int32_t code, const testing::Matcher<std::string>& text = testing::_);

// The threads of this process, without those of the stand-ins.
size_t ThreadCount();

}  // namespace test

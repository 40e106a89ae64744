/*
 * Composes configurations, starts engines with them and reads back counters, the thread's error
 * record and the number of threads. Start adds one key and leaves the rest to StartWithBackground,
 * which completes the text through Config and throws if no engine results.
 */
#include "tests/e2e/support/engine_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {

std::string EngineFixture::Config(const std::string& keys) const {
    return keys + (keys.empty() ? "" : ";") + center.Config() + ";TempDir=" + folder.Path();
}

Engine EngineFixture::Start(const std::string& keys) const {
    return StartWithBackground(keys + (keys.empty() ? "" : ";") + "BackgroundConnection=0");
}

Engine EngineFixture::StartWithBackground(const std::string& keys) const {
    Engine engine(ZSDKMain_Create(Config(keys).c_str()));
    if (!engine) throw std::runtime_error("the engine did not start: " + Take(ZSDKException_GetErrorDescription()));
    return engine;
}

int32_t EngineFixture::Counter(ZSDKMain* engine, const char* name) {
    int32_t value = kNoCounter;
    const int32_t found = ZSDKMain_GetCounterInt(engine, name, &value);
    // The return value has to agree with whether a value was written. A counter that really stood
    // at -1 would fail here.
    EXPECT_EQ(found, value != kNoCounter) << name;
    return value;
}

testing::AssertionResult FailedWith(int32_t type, int32_t code, const testing::Matcher<std::string>& text) {
    const int32_t actualType = ZSDKException_GetType();
    const int32_t actualCode = ZSDKException_GetErrorCode();
    const std::string actualText = Take(ZSDKException_GetErrorDescription());
    // Only after all three reads, since the detach drops the record they come from.
    ZSDKThread_Detach();
    return testing::AssertionResult(actualType == type && actualCode == code && text.Matches(actualText))
           << "the record holds type " << actualType << ", code " << actualCode << ", \"" << actualText << '"';
}

size_t ThreadCount() {
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        // A thread that ends before its name is read is left out.
        if (std::getline(std::ifstream(task.path() / "comm"), name) && name != standin::kThreadName) ++count;
    }
    return count;
}

}  // namespace test

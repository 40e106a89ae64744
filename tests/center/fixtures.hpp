/*
 * Gives the suites here their common vocabulary: the two transport configurations, a base class
 * that runs a test with both, and helpers that turn a call's result into one comparable string.
 */
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "center/background_thread.hpp"
#include "core/error_record.hpp"
#include "standins/center/login.hpp"
#include "tests/support/center_link.hpp"

namespace VORNSDK {

using standin::Center;
using standin::Fault;
using standin::Op;
using test::CenterLink;

inline constexpr char kLibcurl[] = "UseLibcurl=1";
inline constexpr char kOwnClient[] = "UseLibcurl=0;WebSecZeroLatencyMode=0";

// For suites whose parameter is one of these two.
class OnBothTransports : public testing::TestWithParam<const char*> {
public:
    static auto Values() { return testing::Values(kLibcurl, kOwnClient); }
    static std::string Name(const testing::TestParamInfo<const char*>& info) {
        // Relies on the order in Values(), where libcurl comes first.
        return info.index == 0 ? "Libcurl" : "OwnClient";
    }

protected:
    // Compares as std::string; two const char* would be compared by address.
    static bool UsesLibcurl() { return GetParam() == std::string(kLibcurl); }
    static std::string With(const std::string& config) { return config + ";" + GetParam(); }
};

// "ok", or the kind, code and text of the error.
inline std::string Outcome(const std::function<void()>& call) try {
    call();
    return "ok";
} catch (const CException& error) {
    constexpr const char* kKinds[] = {"none", "general", "logic", "comm", "auth", "message"};
    // The parentheses make the right side a std::string first; two plain character pointers cannot
    // be added.
    return kKinds[static_cast<size_t>(TypeOf(error))] + (" " + std::to_string(error.Code()) + " " + error.Text());
}

inline std::string AskAboutAnAddress(CenterLink& link) {
    return Outcome([&] { link->ClassifyIP("X-ZYLO-IP:192.0.2.1"); });
}

// The halves of a cycle, on the test's own thread.
inline void DoBackgroundActivity(CenterLink& link) {
    // Lasts until the function returns, so the test's thread passes for the background thread
    // during this call alone.
    const BackgroundThreadFlag background;
    link.broker.DoBackgroundActivity();
}

inline bool FindBestCenter(CenterLink& link) {
    const BackgroundThreadFlag background;
    return link.broker.FindBestCenter();
}

}  // namespace VORNSDK

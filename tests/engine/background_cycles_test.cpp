#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "engine/engine_context.hpp"
#include "engine/report_schedule.hpp"
#include "engine/service_manager.hpp"
#include "kwb/base/ref_count.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using kwb::http::ActivityWatch;

CPtr<CSettings> SettingsWith(const char* centerText) {
    return CSettings::Create("ServerAddress=center.invalid")->WithExtSettings(CExtSettings::Parse(centerText));
}

TEST(ServiceManager, InSleepModeWorksOnlyAfterActivityAndUntilACycleSucceeds) {
    CSessionBroker broker;
    const auto session =
        kwb::MakeRef<CSession>(broker, kwb::http::CurlTarget{}, SettingsWith("X-EnableSleepMode: 1\r\n"));
    std::string steps;
    bool fails = false;
    ServiceManager manager({.essential = [&](const ServiceCycle&) { steps += 'e'; },
                            .whileAwake =
                                [&](const ServiceCycle&) {
                                    steps += 'w';
                                    if (std::exchange(fails, false)) throw std::runtime_error("step failed");
                                }});
    const auto twoCycles = [&] {
        manager.RunCycle(session);
        manager.RunCycle(session);
        return std::exchange(steps, "");
    };

    EXPECT_EQ(twoCycles(), "ee");
    manager.MarkActive();
    EXPECT_EQ(twoCycles(), "ewe");

    ActivityWatch::Mark();
    fails = true;
    EXPECT_THROW(manager.RunCycle(session), std::runtime_error);
    EXPECT_EQ(twoCycles(), "ewewe");
}

TEST(ReportSchedule, NeedsActivityAndTheIntervalAndRetriesAFailedReport) {
    const auto every5 = SettingsWith("X-ReportCountersEnabled: 1\r\nX-ReportCountersIntervalMin: 5\r\n");
    const auto off = SettingsWith("X-ReportCountersEnabled: 0\r\n");
    const struct {
        const char* name;
        std::chrono::minutes passed;
        bool classified;
        const CSettings& settings;
        bool accepted;
        bool reports;
    } cycles[] = {
        {"too early", 4min, true, *every5, true, false},      {"due, but refused", 1min, false, *every5, false, true},
        {"retried", 0min, false, *every5, true, true},        {"idle", 60min, false, *every5, true, false},
        {"switched off", 60min, true, *off, true, false},     {"on again", 0min, false, *every5, true, true},
        {"too soon after", 4min, true, *every5, true, false},
    };
    bool accepted = false;
    bool reported = false;
    ReportSchedule::Shared fresh;
    ReportSchedule schedule([&] { return reported = true, accepted; }, fresh);
    for (const auto& cycle : cycles) {
        kwb::Clock::Advance(cycle.passed);
        if (cycle.classified) ActivityWatch::Mark();
        accepted = cycle.accepted;
        schedule.RunCycle(cycle.settings);
        EXPECT_EQ(std::exchange(reported, false), cycle.reports) << cycle.name;
    }
}

TEST(ReportSchedule, OneReportServesAllEnginesOfTheProcess) {
    const auto every5 = SettingsWith("X-ReportCountersEnabled: 1\r\nX-ReportCountersIntervalMin: 5\r\n");
    std::string reports;
    ReportSchedule first([&] { return reports += '1', true; });
    ReportSchedule second([&] { return reports += '2', true; });
    const auto cycle = [&](std::chrono::minutes passed) {
        kwb::Clock::Advance(passed);
        first.RunCycle(*every5);
        second.RunCycle(*every5);
        ActivityWatch::Mark();
        return std::exchange(reports, "");
    };

    ActivityWatch::Mark();
    EXPECT_EQ(cycle(5min), "1");
    EXPECT_EQ(cycle(4min), "");
    EXPECT_EQ(cycle(1min), "1");
}

// A child that fork() made has only the thread that forked, so a turn that another thread held stays held in it.
TEST(ReportSchedule, AChildOfAForkReportsThoughAThreadOfItsParentHadTheTurn) {
    const auto every5 = SettingsWith("X-ReportCountersEnabled: 1\r\nX-ReportCountersIntervalMin: 5\r\n");
    std::promise<void> taken;
    std::promise<void> done;
    std::thread reporting([&] {
        const std::lock_guard turn(ReportSchedule::OfProcess().turn);
        taken.set_value();
        done.get_future().wait();
    });
    taken.get_future().wait();
    const pid_t child = fork();
    if (child == 0) {
        bool reported = false;
        ReportSchedule schedule([&] { return reported = true; });
        kwb::Clock::Advance(5min);
        ActivityWatch::Mark();
        schedule.RunCycle(*every5);
        _exit(reported ? 0 : 1);
    }
    done.set_value();
    reporting.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace VORNSDK

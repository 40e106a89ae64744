#include "stats/engine_mib.hpp"

#include <gmock/gmock.h>

#include <set>

#include "stats/counter_report.hpp"
#include "stats/mib_walk.hpp"
#include "stats/report_tables.hpp"
#include "tests/support/trace_reader.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kAllServices = 0x7f;

CPtr<CSnmpRootNode> NewRoot(const char* oid) { return new CSnmpRootNode(*OidFromText(oid)); }

// A report line that starts with `values`.
std::string ReportLine(int table, std::string values) {
    while (std::ranges::count(values, ',') < 63) values += ",0";
    return std::to_string(table) + ": " + values + "\n";
}

class EngineMibTest : public testing::Test {
protected:
    std::vector<CSnmpValue> Build(uint32_t services) const {
        EngineMib built(stats, [&] { return services; });
        built.AddMib();
        return ReadAllScalars(*built.Root());
    }

    CStatsCollector stats;
    bool centerIsDown = false;
    EngineMib mib{stats, [this] {
                      if (centerIsDown) throw CCommError(kErrorStillUnableToConnect, "down");
                      return kAllServices;
                  }};
};

TEST_F(EngineMibTest, HoldsTheGroupsOfTheEnabledServices) {
    const struct {
        uint32_t services;
        size_t count;
        const char* last;
    } cases[] = {
        {0x00, 4, "1.150 uptime timeticks"},
        {0x01, 27, "3.8.3 VornCacheTotalPopped counter"},
        {0x02, 23, "3.8.3 VornCacheTotalPopped counter"},
        {0x04, 36, "2.10.11 WebSecGraceExpiredHits counter"},
        {0x08, 14, "5.5.1 OutBoundTotalSamplesSentCenter counter"},
        {0x10, 10, "4.2.2 IpRepTotalReportIpErrors counter"},
        {0x20, 13, "2.6.10.3 WebSecTotalCustomClassifyUrlTime counter"},
        {0x40, 14, "6.2.5 AVTotalObjectsThreats counter"},
        {kAllServices, 99, "6.2.5 AVTotalObjectsThreats counter"},
    };
    for (const auto& c : cases) {
        const std::vector<CSnmpValue> scalars = Build(c.services);
        const CSnmpValue& last = scalars.back();
        EXPECT_EQ(scalars.size(), c.count) << c.services;
        EXPECT_EQ(OidToText(last.oid) + " " + last.name + " " + SnmpTypeName(last.type),
                  std::string("1.3.6.1.4.1.32473.6.") + c.last);
    }
}

TEST_F(EngineMibTest, GivesEveryScalarButTheCustomCategoriesAReportCellOfItsOwn) {
    std::set<std::pair<size_t, size_t>> taken;
    for (const CSnmpValue& scalar : Build(kAllServices)) {
        const auto cell = FindReportCell(scalar.name);
        EXPECT_EQ(!cell, scalar.oid.StartsWith(*OidFromText("1.3.6.1.4.1.32473.6.2.6"))) << scalar.name;
        EXPECT_TRUE(!cell || taken.emplace(cell->table, cell->column).second) << scalar.name;
    }
}

TEST_F(EngineMibTest, CountsUptimeInSecondsBeyondTheRangeOfAMillisecondTick) {
    mib.AddMib();
    const int32_t before = ReadCounter(*mib.Root(), "uptime").value();
    kwb::Clock::Advance(std::chrono::days(50));
    EXPECT_NEAR(ReadCounter(*mib.Root(), "uptime").value() - before, 50 * 86400, 60);
}

TEST_F(EngineMibTest, MovesToTheFirstHostRootThatItCanFillAndStaysThere) {
    mib.AddMib();
    const auto offer = [&](const CPtr<CSnmpRootNode>& root) {
        mib.SetHostRoot(root);
        mib.AddMib();
        return OidToText(mib.Root()->GetFirst()->oid) + " " + std::to_string(ReadAllScalars(*mib.Root()).size());
    };

    const auto blocked = NewRoot("6");
    blocked->_AddNode(*OidFromText("1.4"),
                      new CSnmpScalarNode("own", SnmpType::Gauge, new CSnmpBindScalarFunction(+[] { return 0; })));
    EXPECT_THROW(offer(blocked), CSnmpExcep);
    mib.AddMib();
    EXPECT_EQ(ReadAllScalars(*mib.Root()).size(), 99u);

    centerIsDown = true;
    EXPECT_EQ(offer(NewRoot("7")), "7.1.1.1 3");
    centerIsDown = false;
    EXPECT_EQ(offer(NewRoot("8")), "8.1.1.1 98");
    EXPECT_EQ(offer(NewRoot("9")), "8.1.1.1 98");
}

TEST(CounterReport, PlacesValuesByNameAndKeepsAHostsTextsFromShiftingThem) {
    test::TraceReader trace;
    const CSnmpValue scalars[] = {
        {.name = "IpRepTotalReportIpErrors", .value = "4294967295"},
        {.name = "TotalCommErrors", .value = "3"},
        {.name = "pid", .value = "12 \n2: 1"},
        {.name = "uptime", .value = "1,2"},
        {.name = "VornHttpQueueSize", .value = ""},
        {.name = "Unlisted", .value = "9"},
    };
    EXPECT_EQ(FormatReport(scalars), ReportLine(1, "0,12,0,3") + ReportLine(7, "0,0,0,0,0,4294967295"));
    EXPECT_TRUE(trace.WaitFor("Counter Unlisted with value 9 exists, but not defined in reporting table"));
    EXPECT_EQ(FormatReport({}), "");
}

}  // namespace
}  // namespace VORNSDK

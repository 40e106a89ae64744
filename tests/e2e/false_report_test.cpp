#include "tests/e2e/support/message_fixture.hpp"

namespace test {
namespace {

using standin::Op;

struct Report {
    void (*send)(ZSDKMain*, ZSDKMessage*, int32_t);
    const char* kind;
    const char* requests;
    const char* errors;
};

constexpr Report kReports[] = {
    {ZSDKMain_ReportFP, "1", "VornTotalReportFPRequests", "VornTotalReportFPErrors"},
    {ZSDKMain_ReportFN, "0", "VornTotalReportFNRequests", "VornTotalReportFNErrors"},
};

using FalseReport = MessageFixture;

TEST_F(FalseReport, DeliversEveryByteWhereverTheStreamStood) {
    std::string bytes(3'000'001, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 257);
    const Engine engine = Start();
    const Mail mail(engine, bytes, 1000);
    for (const Report& report : kReports) {
        report.send(engine, mail, 0x10007);
        const auto fields = center.Requests(Op::ReportFalseMessage).at(&report - kReports).fields;
        EXPECT_EQ(fields.at("kind"), report.kind);
        EXPECT_EQ(fields.at("value"), "7");
        EXPECT_TRUE(fields.at("message") == bytes);
    }
}

TEST_F(FalseReport, SkipsAnEmptyMessageAndCountsFailures) {
    const Engine engine = Start();
    for (const Report& report : kReports) {
        const size_t sent = center.Count(Op::ReportFalseMessage);
        report.send(engine, Mail(engine, ""), 0);
        EXPECT_EQ(center.Count(Op::ReportFalseMessage), sent);

        report.send(engine, Message(ZSDKMain_CreateMessage(engine)), 0);
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3, "Message Stream not initialized"));
        center.Script({.op = Op::ReportFalseMessage, .httpStatus = 404});
        report.send(engine, Mail(engine, "x"), 0);
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_COMM, 200, "HttpError: 404"));

        EXPECT_EQ(Counter(engine, report.requests), 3);
        EXPECT_EQ(Counter(engine, report.errors), 2);
    }
}

}  // namespace
}  // namespace test

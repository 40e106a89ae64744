/*
 * Checks how the engine logs in, keeps and renews its ticket, reports the state of its connection
 * and moves between Centers. Tests set the Center's answers before the engine's first call, which
 * brings the login, and afterwards read its record of requests. The count of Op::Auth there tells
 * whether a ticket was reused, and the last ClassifyIP request shows the ticket and the centre in
 * use. Reconnecting, renewing and changing Centers happen in the background, so those tests poll
 * with Eventually.
 */
#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/e2e/support/engine_fixture.hpp"
#include "tests/e2e/support/killed_child.hpp"
#include "tests/e2e/support/mail.hpp"

namespace test {
namespace {

using standin::Fault;
using standin::Op;
using standin::Request;
using Connection = EngineFixture;

class TwoCentres : public EngineFixture {
protected:
    TwoCentres() : EngineFixture({.centres = 2}) {}
};

bool Answers(ZSDKMain* engine) { return Take(ZSDKMain_ClassifyIP(engine, "192.0.2.1")) != kNull; }

// A resolver stays for the whole process, so this one serves the other tests' dotted addresses too.
int32_t ResolveTestNames(const char* hostName, ZSDKHostRecord* record, int32_t) {
    // Turns center.test into the loopback address and passes dotted addresses through. Any other
    // name, such as c1.test, is no address to inet_pton and gives -1, so no test name reaches a
    // real resolver. On success the result is 1, for the one address written.
    const bool isCenter = std::strcmp(hostName, "center.test") == 0;
    record->name[0] = '\0';
    return inet_pton(AF_INET, isCenter ? "127.0.0.1" : hostName, record->addresses) == 1 ? 1 : -1;
}

TEST_F(Connection, TheCenterSwitchesServicesOnUnlessTheConfigurationSaysOtherwise) {
    for (const char* name : {"X-OutboundSpam-Enabled", "X-CustomCategories-Enabled", "X-AV-Enabled"}) {
        CenterSends(name, "1");
    }
    const Engine engine = Start();
    EXPECT_EQ(ZSDKMain_GetServices(engine), 0x7F);
    EXPECT_EQ(Take(ZSDKMain_GetExSettings(engine)), Login().SettingsText());

    // 0x7F less 0x1E is 0x61, three bits for the three services switched off here. The values "no"
    // and "0" both count as off.
    EXPECT_EQ(ZSDKMain_GetServices(Start("AntiSpamEnabled=0;CustomCategories-Enabled=no;AV-Enabled=0")), 0x1E);
}

TEST_F(Connection, StatusFollowsTheLastExchange) {
    const Engine engine = Start();
    int32_t status = 0;
    // Before any exchange the status is already ZSDK_COMM_UP, and just the empty description shows
    // that nothing has been tried.
    EXPECT_EQ(Take(ZSDKMain_GetLastCommStatusWithDesc(engine, &status)), "");
    EXPECT_EQ(status, ZSDK_COMM_UP);
    EXPECT_EQ(ZSDKMain_GetLastCommStatus(engine), ZSDK_COMM_UP);

    EXPECT_EQ(ZSDKMain_GetCommStatus(engine), ZSDK_COMM_UP);
    EXPECT_EQ(Take(ZSDKMain_GetLastCommStatusWithDesc(engine, &status)), "Center is Up");

    center.Script({.wrongMagic = true});
    EXPECT_EQ(ZSDKMain_GetCommStatus(engine), ZSDK_COMM_DOWN);
    // Both pings and both descriptions were requests; only the unreadable answer was an error.
    EXPECT_EQ(Counter(engine, "VornTotalGetStatusRequests"), 4);
    EXPECT_EQ(Counter(engine, "VornTotalGetStatusErrors"), 1);

    center.Script({.status = 515, .statusText = "Licence ended"});
    // A refusal by the Center differs from an unreadable answer: the call returns -1 and sets an
    // error, while the status kept for later is ZSDK_COMM_DOWN as before.
    EXPECT_EQ(ZSDKMain_GetCommStatus(engine), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_AUTH, 302, "Licence ended"));
    EXPECT_EQ(Take(ZSDKMain_GetLastCommStatusWithDesc(engine, &status)), "Licence ended");
    EXPECT_EQ(status, ZSDK_COMM_DOWN);
    EXPECT_EQ(ZSDKMain_GetLastCommStatus(engine), ZSDK_COMM_DOWN);
}

TEST_F(Connection, OnlyTheFirstHostCallTriesToConnect) {
    center.Stop(1);
    const Engine engine = Start();
    EXPECT_EQ(ZSDKMain_Authenticate(engine), -1);
    EXPECT_TRUE(
        FailedWith(ZSDK_ERROR_TYPE_COMM, 202, "Connection to center failed: error 7 (Couldn't connect to server)"));

    center.Start(1);
    // The Center is back, yet the host's calls fail without trying it, as the first call has used
    // up the one attempt. Only the background connection switched on below brings the engine back.
    EXPECT_EQ(ZSDKMain_GetServices(engine), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_COMM, 201, "Still unable to connect to Datacenter"));
    EXPECT_EQ(ZSDKMain_GetCommStatus(engine), ZSDK_COMM_DOWN);

    ZSDKMain_SetBackgroundConnectionStatus(engine, 7);
    EXPECT_TRUE(Eventually([&] { return Answers(engine); }));
}

TEST_F(Connection, ABadTicketFailsTheLogin) {
    Login().SetTicket(standin::Base64("00000001;0BADBAD0;1;00000001"));
    EXPECT_EQ(ZSDKMain_Authenticate(Start()), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, "reqio exception: 517-Invalid ticket"));
}

TEST_F(Connection, AuthenticateExGetsATicketForAnotherCredential) {
    const Engine engine = Start();
    ASSERT_EQ(ZSDKMain_Authenticate(engine), 0);
    Login().SetTicketLifetime(1234);
    zsdkstring parent = nullptr;
    zsdkstring ticket = nullptr;
    int32_t lifetime = 0;

    // The failed call comes first, while the three outputs still have their initial values, to
    // show that it leaves them alone.
    center.Script({.opStatus = 516});
    EXPECT_EQ(ZSDKMain_AuthenticateEx(engine, "tenant", &parent, &ticket, &lifetime), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_AUTH, 300));
    EXPECT_TRUE(!parent && !ticket && lifetime == 0);

    ASSERT_EQ(ZSDKMain_AuthenticateEx(engine, "tenant", &parent, &ticket, &lifetime), 0);
    const Request request = center.Requests().back();
    EXPECT_EQ(request.fields.at("credential"), "tenant");
    EXPECT_EQ(Take(ticket), request.fields.at("issuedTicket"));
    EXPECT_EQ(Take(parent), standin::Login::kParent);
    EXPECT_EQ(lifetime, 1234);
}

TEST_F(Connection, TheHostResolvesNamesAndHearsTheDiagnostics) {
    static std::atomic<bool> heard;
    const Engine engine = Start("ServerAddress=center.test");
    ZSDKMain_SetGetHostByNameCallBack(engine, ResolveTestNames);
    ZSDKMain_SetLogCallBack(engine, [](int32_t level, const char* text) {
        if (level == ZSDK_LOG_NOTICE && std::strstr(text, "Session to center 0 created [127.0.0.1]")) heard = true;
    });

    EXPECT_EQ(ZSDKMain_Authenticate(engine), 0);
    ZSDKMain_SetLogCallBack(engine, nullptr);
    EXPECT_EQ(center.Requests().at(0).host, "center.test");
    EXPECT_TRUE(heard);
    EXPECT_EQ(ZSDKMain_Authenticate(Start("ServerAddress=center.test")), 0) << "a later engine inherits the resolver";
}

TEST_F(Connection, NamesAreLookedUpOverHttpBehindAProxy) {
    std::atomic<bool> asked = false;
    const standin::LoopbackServer proxy([&](const standin::HttpRequest& request) {
        // The %d in the server address stands for the numbers 1 to 5, and all five names are asked
        // for in one request. The proxy notes it and answers 502, as the test needs no more than
        // the question.
        if (request.target.ends_with("/httpdns?domains=c1.test,c2.test,c3.test,c4.test,c5.test")) asked = true;
        return standin::HttpResponse{.status = 502};
    });
    const Engine engine = Start(
        "ServerAddress=c%d.test;ValidateConnectionInterval=1;ProxyAccess=1;"
        "ProxyServerAddress=127.0.0.1;ProxyPort=" +
        std::to_string(proxy.Port()));
    // The resolver gives -1 for the names c1.test to c5.test, so the engine has no address for
    // them and must ask through the proxy.
    ZSDKMain_SetGetHostByNameCallBack(engine, ResolveTestNames);
    ZSDKMain_SetBackgroundConnectionStatus(engine, 1);

    EXPECT_TRUE(Eventually([&] { return asked.load(); }));
}

TEST_F(Connection, APersistentSessionSavesTheNextEngineItsLogin) {
    ASSERT_TRUE(Answers(Start("PersistentSession=1")));
    EXPECT_EQ(Take(ZSDKMain_GetExSettings(Start("PersistentSession=1"))), Login().SettingsText());
    EXPECT_EQ(center.Count(Op::Auth), 1u);

    // Cuts the stored session to its first 100 bytes. The next engine must notice that it is not
    // whole and log in anew, which makes the second Op::Auth, instead of using half a ticket or
    // failing.
    for (const std::string& name : folder.Files()) {
        if (name.starts_with("drav_ps")) folder.Write(name, folder.Read(name).substr(0, 100));
    }
    EXPECT_TRUE(Answers(Start("PersistentSession=1")));
    EXPECT_EQ(center.Count(Op::Auth), 2u);
}

// The child renews its ticket on every pass of its service thread, until it is killed.
TEST_F(Connection, AProcessKilledWhileStoringItsTicketLeavesTheOldOrTheNewWhole) {
    if (const char* const task = ChildProcess::Task()) {
        const Engine engine = StartWithBackground(task);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const std::string keys = "PersistentSession=1";
    // Fifty settings of 3000 characters make about 150,000 bytes. The settings are stored with the
    // ticket, so the file becomes large and a version cut short by the kill would show in the
    // comparison below.
    for (int n = 0; n < 50; ++n) CenterSends("X-Padding" + std::to_string(n), std::string(3000, 'p'));
    Login().SetTicketLifetime(1);
    const Engine first = Start(keys);
    ASSERT_TRUE(Answers(first));
    const std::string settings = Take(ZSDKMain_GetExSettings(first));
    const std::vector<std::string> files = folder.Files();
    ASSERT_EQ(files.size(), 1u);
    const std::string ticketFile = files.front();
    std::string stored = center.Requests(Op::ClassifyIP).back().ticket;

    for (const int changes : {1, 2, 3}) {
        const size_t loginsBefore = center.Count(Op::Auth);
        ChildProcess renewer(Config(keys + ";ValidateConnectionInterval=1"));
        ASSERT_TRUE(KillAtChange(renewer, folder.Path(), "drav_ps", folder.Path(ticketFile), changes));
        // The one stored before, or one that the child was given.
        std::vector<std::string> whole{stored};
        const std::vector<Request> logins = center.Requests(Op::Auth);
        // Any ticket issued to the child may be the one in the file, since the kill can fall
        // before or after the new one is in place.
        for (size_t n = loginsBefore; n < logins.size(); ++n) whole.push_back(logins[n].fields.at("issuedTicket"));

        const Engine engine = Start(keys);
        // Comparing inside EXPECT_TRUE keeps the long settings text out of the failure message.
        EXPECT_TRUE(Take(ZSDKMain_GetExSettings(engine)) == settings) << changes;
        ASSERT_TRUE(Answers(engine));
        // No login beyond those of the child means that the engine worked from the stored file.
        // Its ticket is then the old one for the next round.
        EXPECT_EQ(center.Count(Op::Auth), logins.size()) << changes;
        stored = center.Requests(Op::ClassifyIP).back().ticket;
        EXPECT_THAT(whole, testing::Contains(stored)) << changes;
    }
}

TEST_F(Connection, ATicketIsRenewedBeforeItEnds) {
    Login().SetTicketLifetime(900);
    const Engine engine = Start("ValidateConnectionInterval=1");
    ASSERT_TRUE(Answers(engine));
    const std::string first = center.Requests().back().ticket;

    // Switched on after the first ticket is noted, so that a renewal cannot come before it.
    ZSDKMain_SetBackgroundConnectionStatus(engine, 1);
    EXPECT_TRUE(Eventually([&] { return Answers(engine) && center.Requests(Op::ClassifyIP).back().ticket != first; }));
}

// The pause holds for the whole process and cannot be ended from outside, so this runs in a process of its own.
TEST_F(Connection, TheFifthRequestForAPauseStopsMessagesAndUrlsButNotAddresses) {
    // In this style the child process starts the program afresh and runs the test up to the exit,
    // instead of forking while the Center's threads run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto printOutcomes = [this] {
        const Engine engine = Start("WebSecZeroLatencyMode=0");
        const auto print = [](bool succeeded) {
            if (succeeded) return std::fprintf(stderr, "ok;");
            return std::fprintf(stderr, "%d %d %s;", ZSDKException_GetType(), ZSDKException_GetErrorCode(),
                                Take(ZSDKException_GetErrorDescription()).c_str());
        };
        center.Script({.op = Op::ClassifyMessage, .times = Fault::kAlways, .backOffSeconds = 200});
        for (const std::string word : {"one", "two", "three", "four", "five", "six"}) {
            print(Classify(engine, "Subject: " + word + "\r\n\r\nSee http://" + word + ".org/\r\n"));
        }
        print(UrlCat(ZSDKMain_ClassifyUrl(engine, "http://example.org/")));
        print(Answers(engine));
        // The exit code carries the number of messages that reached the Center. It is 5, so the
        // sixth was stopped inside the engine.
        std::exit(static_cast<int>(center.Count(Op::ClassifyMessage)));
    };
    // In order: five messages pass, the sixth message and the URL are refused with error 202, and
    // the address passes. The outcomes go to stderr because that is what EXPECT_EXIT matches.
    EXPECT_EXIT(printOutcomes(), testing::ExitedWithCode(5), "^(ok;){5}(3 202 Back Off Enabled;){2}ok;$");
}

TEST_F(TwoCentres, FailsOverWithTheSameTicket) {
    const Engine engine = Start("BestCenterPing=1;PingSwapThreshold=100000");
    ASSERT_TRUE(Answers(engine));
    center.Stop(1);
    // The call that meets the dead Center fails and does not turn to the second one itself. The
    // change comes with the background connection, and the ticket of the first Center is valid at
    // the second without a login.
    EXPECT_FALSE(Answers(engine));
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_COMM, 202));

    ZSDKMain_SetBackgroundConnectionStatus(engine, 1);
    ASSERT_TRUE(Eventually([&] { return Answers(engine); }));
    const auto requests = center.Requests(Op::ClassifyIP);
    EXPECT_EQ(requests.back().centre, 2);
    EXPECT_EQ(requests.back().ticket, requests.front().ticket);
    EXPECT_EQ(center.Count(Op::Auth), 1u);
}

TEST_F(TwoCentres, MovesToTheFaster) {
    // Pings alone are slowed, and just those to the first centre, so a move to the second can come
    // only from comparing ping times.
    center.Script({.op = Op::Ping, .centre = 1, .times = Fault::kAlways, .delay = std::chrono::milliseconds(100)});
    const Engine engine = StartWithBackground("ValidateConnectionInterval=1");

    EXPECT_TRUE(Eventually([&] { return Answers(engine) && center.Requests(Op::ClassifyIP).back().centre == 2; }));
}

}  // namespace
}  // namespace test

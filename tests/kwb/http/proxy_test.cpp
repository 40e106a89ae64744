#include <gmock/gmock.h>

#include "kwb/base/base64.hpp"
#include "kwb/http/curl_container.hpp"
#include "kwb/http/ntlm.hpp"
#include "kwb/threads/thread.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/kwb/http/client_helpers.hpp"
#include "tests/support/ntlm_proxy.hpp"
#include "tests/support/tinyproxy.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"

namespace kwb::http {
namespace {

using testing::HasSubstr;
using testing::Not;

enum class Transport { OwnClient, Libcurl };

class ThroughAProxy : public testing::TestWithParam<Transport> {
protected:
    // The status of a POST to the origin server. 0 for a broken exchange, which is how tinyproxy's refusals end.
    int Post(ProxyMode mode, int proxyPort, const std::string& password = "") {
        const CProxySettings proxy{mode, "127.0.0.1", proxyPort, "alice", password, "LAB"};
        if (GetParam() == Transport::Libcurl) {
            CCURLWrapperContainer container(0, {.port = origin_.Port(), .path = "/in", .proxy = proxy});
            const auto request = LoopbackPost(body_, folder_.Path());
            return container.SendSync(request) == kCurlOk ? request->HttpStatus() : 0;
        }
        CHttpUrl url = LoopbackUrl(origin_.Port(), "/in");
        url.proxy = proxy;
        KWBHttpRequest request;
        request.SetBody(body_);
        try {
            return Exchange(url, request, {.verbose = true}).GetStatusCode();
        } catch (const HttpException& error) {
            KwbTrace("%s", error.what());
            return 0;
        }
    }

    void ExpectOneDeliveryAndNoPasswordTraced() {
        const auto requests = origin_.Requests("/in");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, body_);
        for (const std::string& secret : {std::string("s3cret"), Base64Encode("alice:s3cret")}) {
            EXPECT_THAT(trace_.Text(), Not(HasSubstr(secret)));
        }
    }

    const std::string body_ = std::string(100, 'b');
    test::TempFolder folder_;
    test::TraceReader trace_;
    standin::DownloadServer origin_;
};

TEST_P(ThroughAProxy, WithoutAuthentication) {
    const test::Tinyproxy proxy;
    EXPECT_EQ(Post(ProxyMode::NoAuth, proxy.Port()), 200);
    EXPECT_THAT(origin_.Requests().at(0).Header("Via"), HasSubstr("tinyproxy"));
    ExpectOneDeliveryAndNoPasswordTraced();
}

TEST_P(ThroughAProxy, WithBasicAuthentication) {
    const test::Tinyproxy proxy("alice", "s3cret");
    EXPECT_NE(Post(ProxyMode::NoAuth, proxy.Port(), "s3cret"), 200);
    EXPECT_NE(Post(ProxyMode::Basic, proxy.Port(), "s3cretive"), 200);
    EXPECT_EQ(Post(ProxyMode::Basic, proxy.Port(), "s3cret"), 200);
    ExpectOneDeliveryAndNoPasswordTraced();
}

TEST_P(ThroughAProxy, WithNtlmOnOneConnection) {
    const test::NtlmProxy proxy({"alice", "s3cret"});
    EXPECT_EQ(Post(ProxyMode::Ntlm, proxy.Port(), "s3cret"), 200);
    EXPECT_EQ(proxy.ConnectionCount(), 1);
    EXPECT_EQ(Post(ProxyMode::Ntlm, proxy.Port(), "s3cretive"), 407);
    EXPECT_EQ(proxy.VerifiedHandshakes(), 1);
    ExpectOneDeliveryAndNoPasswordTraced();
}

INSTANTIATE_TEST_SUITE_P(, ThroughAProxy, testing::Values(Transport::OwnClient, Transport::Libcurl),
                         [](const auto& test) { return test.param == Transport::Libcurl ? "Libcurl" : "OwnClient"; });

std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), {}, 16));
    return bytes;
}

// The example of the protocol's documentation, [MS-NLMP] section 4.2.4.
const std::string kPublishedChallenge = FromHex(
    "4e544c4d53535000020000000c000c003800000033828ae20123456789abcdef00000000000000002400240044000000060070170000000f"
    "53006500720076006500720002000c0044006f006d00610069006e0001000c0053006500720076006500720000000000");

TEST(Ntlm, AnswersThePublishedChallengeWithThePublishedResponses) {
    ntlm::Freshness freshness{.time = 0};
    freshness.clientNonce.fill('\xaa');
    const auto token = ntlm::AuthenticateToken(kPublishedChallenge, {"User", "Password", "Domain"}, freshness);
    ASSERT_TRUE(token);
    EXPECT_THAT(*token, HasSubstr(FromHex("86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa")));
    EXPECT_THAT(*token, HasSubstr(FromHex("68cd0ab851e51c96aabc927bebef6a1c0101000000000000")));
}

CHttpUrl BehindNtlmProxy(int port, const std::string& user = "alice") {
    CHttpUrl url = LoopbackUrl(80);
    url.proxy = {ProxyMode::Ntlm, "127.0.0.1", port, user};
    return url;
}

TEST(Ntlm, SaysWhyAHandshakeFailed) {
    const std::string keep = "Proxy-Connection: Keep-Alive\r\n";
    const std::string challenge = "Proxy-Authenticate: ntlm " + Base64Encode(kPublishedChallenge) + "\r\n";
    const std::string cutShort = "Proxy-Authenticate: NTLM " + Base64Encode(kPublishedChallenge.substr(0, 90)) + "\r\n";
    const struct {
        std::string user, status, lines, complaint;
    } cases[] = {
        {"", "407", keep + challenge, "Acquire credential failed err=-2146893042"},
        {"alice", "200", keep + challenge, "invalid status code header=HTTP/1.1 200\r\n"},
        {"alice", "407", "Connection: Keep-Alive\r\n" + challenge, "response without keepalive header="},
        {"alice", "407", keep + "Proxy-Authenticate: NTLM\r\n" + challenge, "is empty or was not supplied header="},
        {"alice", "407", keep + "Proxy-Authenticate: Basic\r\n" + cutShort, "InitializeSecurityContext failed"},
    };
    for (const auto& c : cases) {
        const test::RawServer proxy([&](test::RawConnection& client) {
            while (client.Read()) client.Send(test::RawResponse(c.status, "", c.lines));
        });
        const HttpException error = FailureOf([&] { Exchange(BehindNtlmProxy(proxy.Port(), c.user)); });
        EXPECT_EQ(error.GetCode(), HttpError::ProxyAuthentication);
        EXPECT_THAT(error.what(), HasSubstr(c.complaint));
    }
}

TEST(Ntlm, AThreadThatWaitsBehindAStalledHandshakeCanBeStopped) {
    std::atomic<int> negotiations = 0;
    const test::RawServer silentProxy([&](test::RawConnection& client) {
        while (client.Read()) ++negotiations;
    });
    const auto handshake = [&] { Exchange(BehindNtlmProxy(silentProxy.Port())); };
    const auto stalled = KWBThread::Create(handshake);
    ASSERT_TRUE(test::Eventually([&] { return negotiations == 1; }));
    const auto waiting = KWBThread::Create(handshake);
    ASSERT_TRUE(test::Eventually([&] { return silentProxy.ConnectionCount() == 2; }));

    waiting->Stop();
    EXPECT_TRUE(stalled->IsRunning());
    EXPECT_EQ(negotiations, 1);
}

}  // namespace
}  // namespace kwb::http

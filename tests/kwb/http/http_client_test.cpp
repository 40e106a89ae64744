#include "kwb/http/http_client.hpp"

#include <gmock/gmock.h>

#include "kwb/http/client_pool.hpp"
#include "kwb/http/response_parser.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/kwb/http/client_helpers.hpp"
#include "tests/support/raw_server.hpp"

namespace kwb::http {
namespace {

using test::RawConnection;
using test::RawServer;

TEST(HttpClient, WritesTheRequestForEachWayToTheServer) {
    const std::string lines = "Connection: Keep-Alive\r\nContent-Length: 5\r\nHost: center.test\r\n";
    const struct {
        ProxyMode mode;
        std::string wire;
    } cases[] = {
        {ProxyMode::NoProxy, "POST /p?q HTTP/1.0\r\n" + lines + "\r\nhello"},
        {ProxyMode::NoAuth, "POST http://center.test:8080/p?q HTTP/1.0\r\n" + lines + "\r\nhello"},
        {ProxyMode::Basic, "POST http://center.test:8080/p?q HTTP/1.0\r\n" + lines +
                               "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\nhello"},
    };
    const RawServer mirror([](RawConnection& peer) {
        if (const auto request = peer.Read()) peer.Send(test::RawResponse("200 OK", request->head + request->body));
    });
    for (const auto& c : cases) {
        CHttpUrl url = LoopbackUrl(c.mode == ProxyMode::NoProxy ? mirror.Port() : 8080, "/p?q");
        url.host = "center.test";
        url.proxy = {c.mode, "127.0.0.1", mirror.Port(), "Aladdin", "open sesame"};
        KWBHttpRequest request;
        request.SetKeepAlive(true);
        request.SetBody("hello");
        EXPECT_EQ(Exchange(url, request).GetBody(), c.wire);
    }
}

TEST(HttpClient, RefusesLineBreaksBeforeConnecting) {
    const RawServer server([](RawConnection&) {});
    CHttpUrl badHost = LoopbackUrl(server.Port());
    badHost.host = "a\r\nX-Evil: 1";
    EXPECT_EQ(FailureOf([&] { Exchange(badHost); }).GetCode(), HttpError::BadRequest);
    EXPECT_EQ(FailureOf([&] { Exchange(LoopbackUrl(server.Port(), "/a\nb")); }).GetCode(), HttpError::BadRequest);
    EXPECT_EQ(FailureOf([] { KWBHttpRequest().SetIfModifiedSince("x\ry"); }).GetCode(), HttpError::BadRequest);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(HttpClient, ReadsALongHeaderAndBodyFromAPeerThatClosesAtOnce) {
    const std::string body(300'000, 'b');
    const RawServer server([&](RawConnection& peer) {
        peer.Read();
        peer.Send(test::RawResponse("200 OK", body, "X-Long: " + std::string(1200, 'x') + "\r\n"));
    });
    EXPECT_EQ(Exchange(LoopbackUrl(server.Port())).GetBody(), body);
}

TEST(HttpClient, NamesEachFailureOfAResponse) {
    enum class Then { Close, Stall };
    const struct {
        std::string sent;
        Then then;
        HttpTimeouts timeouts;
        int code;
        std::string text;
    } cases[] = {
        {"", Then::Stall, {.requestMs = 20}, 7, "Request timeout"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabc", Then::Stall, {.receiveMs = 20}, 6, "Receive data timeout"},
        {"HTTP/1.0 200 OK\n\n", Then::Close, {}, 10, "Socket error - SocketError: 10054"},
        {"HTTP/1.0 200 OK\r\n\r\nbody", Then::Stall, {}, 5, "Content length is smaller then data"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nab", Then::Stall, {}, 5, "Content length is smaller then data"},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\n",
         Then::Stall,
         {},
         5,
         "Keep-Alive response without Content-Length header"},
        {"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n", Then::Stall, {}, 5, "Content length is out of range"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 4294967296\r\n\r\n", Then::Stall, {}, 5, "Content length is out of range"},
        {std::string(70'000, 'x'), Then::Stall, {}, 5, "Header block is too large"},
    };
    for (const auto& c : cases) {
        const RawServer server([&](RawConnection& peer) {
            peer.Read();
            peer.Send(c.sent);
            if (c.then == Then::Stall) peer.WaitUntilClosed();
        });
        const HttpException error =
            FailureOf([&] { Exchange(LoopbackUrl(server.Port()), {}, {.timeouts = c.timeouts}); });
        EXPECT_EQ(static_cast<int>(error.GetCode()), c.code) << c.text;
        EXPECT_EQ(error.what(), "KWBHttpClient::ReadResponse() - " + c.text);
    }
}

TEST(HttpClient, RefusesABodyLongerThanItsCeilingBeforeReadingIt) {
    constexpr size_t kCeiling = 10;
    const struct {
        size_t announced;
        bool refused;
    } cases[] = {{kCeiling, false}, {kCeiling + 1, true}};
    for (const auto& c : cases) {
        // Only the header block comes: reading the body would wait for the receive time-out.
        const RawServer server([&](RawConnection& peer) {
            peer.Read();
            peer.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(c.announced) + "\r\n\r\n");
            if (!c.refused) peer.Send(std::string(c.announced, 'b'));
            peer.WaitUntilClosed();
        });
        const HttpClientOptions options{.timeouts = {.receiveMs = 3'600'000}, .maxBodySize = kCeiling};
        if (!c.refused) {
            EXPECT_EQ(Exchange(LoopbackUrl(server.Port()), {}, options).GetBody(), std::string(c.announced, 'b'));
            continue;
        }
        const HttpException error = FailureOf([&] { Exchange(LoopbackUrl(server.Port()), {}, options); });
        EXPECT_EQ(error.GetCode(), HttpError::BadFraming);
        EXPECT_STREQ(error.what(), "KWBHttpClient::ReadResponse() - Content length is out of range");
    }
}

TEST(HttpClient, NamesEachFailureToConnect) {
    CHttpUrl url = LoopbackUrl(test::UnusedPort());
    const HttpException refused = FailureOf([&] { Exchange(url); });
    EXPECT_EQ(refused.GetCode(), HttpError::ConnectTimeout);
    EXPECT_STREQ(refused.what(), "KWBHttpClient::ConnectHost() - Connect to 127.0.0.1 timedout");

    url.proxy.mode = ProxyMode::AnyAuth;
    EXPECT_EQ(FailureOf([&] { Exchange(url); }).GetCode(), HttpError::ProxyAuthentication);
}

TEST(ResponseParser, GivesTheSameResponseHoweverItIsSplit) {
    const std::string wire = "HTTP/1.1 503 Try  later\r\nlast-modified : then\r\r\nContent-Length: 4\r\n\r\n\r\n\r\n";
    for (size_t pieceSize = 1; pieceSize <= wire.size(); ++pieceSize) {
        ResponseParser parser;
        for (size_t at = 0; at < wire.size(); at += pieceSize) {
            ASSERT_GT(parser.Wanted(), 0u);
            parser.Feed(wire.substr(at, pieceSize));
        }
        ASSERT_EQ(parser.Wanted(), 0u);
        const KWBHttpResponse response = parser.Take();
        EXPECT_EQ(response.GetLastModified(), "then");
        EXPECT_EQ(response.GetBody(), "\r\n\r\n");
    }
}

TEST(HttpResponse, ReadsTheStatusLineLeniently) {
    const struct {
        std::string line;
        int status;
        std::string reason;
    } cases[] = {
        {"HTTP/1.0 200 OK", 200, "OK"},
        {"ANY \t503\t Try  later", 503, "Try  later"},
        {"HTTP/1.0 204", 204, ""},
        {"HTTP/1.0 OK 200", 0, ""},
        {"HTTP/1.0 -200 OK", 0, ""},
        {"HTTP/1.0 99999999999 OK", 0, ""},
        {"HTTP/1.0", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        KWBHttpResponse response;
        response.ParseHeaders(c.line + "\r\nAge: 5\r\n\r\n");
        EXPECT_EQ(response.GetStatusCode(), c.status) << c.line;
        EXPECT_EQ(response.GetReason(), c.reason) << c.line;
    }
}

TEST(ClientPool, HandsOutTheOldestClientThatIsYoungEnoughAndKeepsNoMoreThanItsSize) {
    using std::chrono::minutes;
    standin::DownloadServer server;
    CHttpClientPool pool;
    pool.Init({.url = LoopbackUrl(server.Port()), .size = 3, .idleAgeMs = 3'600'000});
    const auto connectionOf = [&](const CRefCount<KWBHttpClient>& client) {
        KWBHttpRequest request;
        request.SetKeepAlive(true);
        request.SetBody("x");
        client->SendRequest(request);
        EXPECT_TRUE(client->ReadResponse().IsKeepAlive());
        return server.Requests().back().connection;
    };

    std::vector<CRefCount<KWBHttpClient>> clients;
    for (uint32_t i = 1; i <= 4; ++i) EXPECT_EQ(connectionOf(clients.emplace_back(pool.Acquire())), i);
    pool.Release(clients[0]);
    Clock::Advance(minutes(40));
    for (size_t i = 1; i < 4; ++i) pool.Release(clients[i]);
    Clock::Advance(minutes(20));

    for (const uint32_t expected : {2, 3, 5}) EXPECT_EQ(connectionOf(pool.Acquire()), expected);
}

}  // namespace
}  // namespace kwb::http

#include "kwb/net/socket.hpp"

#include <gmock/gmock.h>

#include <latch>

#include "kwb/base/exceptions.hpp"
#include "kwb/threads/thread.hpp"
#include "tests/support/waiting.hpp"

namespace kwb {
namespace {

constexpr Milliseconds kBrief{20};

auto FailsWith(int32_t error) {
    return testing::Throws<KWBSocketExcep>(testing::Property(&KWBSocketExcep::Error, error));
}

KWBSocket OnLoopback(SocketType type = SocketType::Stream) {
    KWBSocket socket;
    socket.Create({.type = type, .address = "127.0.0.1"});
    return socket;
}

// Runs `blockingCall` on a library thread and stops that thread.
bool IsCancelled(const std::function<void()>& blockingCall) {
    std::latch started(1);
    bool cancelled = false;
    const auto thread = KWBThread::Create([&] {
        try {
            started.count_down();
            blockingCall();
        } catch (const CCancelThreadExcep&) {
            cancelled = true;
        }
    });
    started.wait();
    EXPECT_FALSE(thread->WaitUntilFinished(kBrief));
    thread->Stop();
    return cancelled;
}

class Connection : public testing::Test {
protected:
    void SetUp() override {
        listener_.Listen();
        ASSERT_TRUE(client_.Connect("localhost", listener_.GetLocalAddress().port));
        const auto peer = listener_.Accept(server_);
        ASSERT_TRUE(peer);
        ASSERT_EQ(peer->port, client_.GetLocalAddress().port);
    }

    KWBSocket listener_ = OnLoopback();
    KWBSocket client_ = OnLoopback();
    KWBSocket server_;
    char buffer_[16] = {};
};

TEST_F(Connection, RecvEndsAtItsCallLimitOrWithWhatCameInTime) {
    client_.SetRecvTimeout(kForever);
    server_.Send("abc");
    EXPECT_EQ(client_.Recv(buffer_, 1), 3u);

    server_.Send("defg");
    EXPECT_EQ(client_.Recv(std::span(buffer_).first(1)), 1u);
    client_.SetRecvTimeout(kBrief);
    EXPECT_EQ(client_.Recv(buffer_), 3u);
    EXPECT_STREQ(buffer_, "efg");
}

TEST_F(Connection, CarriesMoreThanTheSystemBuffers) {
    std::string sent;
    for (int i = 0; sent.size() < 10'000'000; ++i) sent += std::string(997, static_cast<char>(i));
    const auto sender = KWBThread::Create([&] { EXPECT_EQ(server_.Send(sent), sent.size()); });
    std::string received(sent.size(), '\0');
    EXPECT_EQ(client_.Recv(received), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST_F(Connection, SendGivesUpOnAPeerThatDoesNotRead) {
    const std::string bytes(1 << 20, 'x');
    client_.SetSendTimeout(kBrief);
    EXPECT_TRUE(test::Eventually([&] { return client_.Send(bytes) < bytes.size(); }));
}

TEST_F(Connection, AClosedPeerIsAResetAndRaisesNoSignal) {
    server_.Close();
    EXPECT_THAT([&] { client_.Recv(buffer_); }, FailsWith(10054));
    const auto keepSending = [&] {
        for (;;) client_.Send("x");
    };
    EXPECT_THAT(keepSending, FailsWith(10054));
}

TEST_F(Connection, ABlockedReadIsCancelledAndTheSocketStaysUsable) {
    client_.SetRecvTimeout(test::kPatience);
    EXPECT_TRUE(IsCancelled([&] { client_.Recv(buffer_); }));
    server_.Send("x");
    EXPECT_EQ(client_.Recv(buffer_, 1), 1u);
}

TEST_F(Connection, APlainClientTakesNoPortBeforeItConnects) {
    client_.Create();
    EXPECT_EQ(client_.GetLocalAddress().port, 0);
    EXPECT_TRUE(client_.Connect("127.0.0.1", listener_.GetLocalAddress().port));
}

TEST(Socket, ARefusedConnectionIsFalseWithoutWaiting) {
    const KWBSocket notListening = OnLoopback();
    KWBSocket client = OnLoopback();
    client.SetConnectTimeout(kForever);
    EXPECT_FALSE(client.Connect("127.0.0.1", notListening.GetLocalAddress().port));
}

TEST(Socket, ABlockedConnectIsCancelled) {
    // A listener that accepts nothing leaves attempts unanswered once its queue is full.
    KWBSocket listener = OnLoopback();
    listener.Listen(0);
    const uint16_t port = listener.GetLocalAddress().port;
    EXPECT_TRUE(IsCancelled([&] {
        for (;;) {
            KWBSocket client = OnLoopback();
            client.SetConnectTimeout(test::kPatience);
            if (!client.Connect("127.0.0.1", port)) return;
        }
    }));
}

TEST(Socket, ReportsWhatItCannotBindTo) {
    const KWBSocket taken = OnLoopback();
    KWBSocket socket;
    EXPECT_THAT([&] { socket.Create({.address = "localhost"}); }, FailsWith(10022));
    EXPECT_THAT([&] { socket.Create({.port = taken.GetLocalAddress().port}); }, FailsWith(10048));
    EXPECT_FALSE(socket.IsOpen());
}

TEST(Socket, TellsEmptyAndOverlongDatagramsFromATimeOut) {
    KWBSocket sender = OnLoopback(SocketType::Datagram);
    KWBSocket receiver = OnLoopback(SocketType::Datagram);
    char buffer[4];
    for (const std::string_view bytes : {"", "four", "longer"}) {
        EXPECT_EQ(sender.SendTo(bytes, receiver.GetLocalAddress()), bytes.size());
        const auto datagram = receiver.RecvFrom(buffer);
        ASSERT_TRUE(datagram) << bytes;
        EXPECT_EQ(std::string_view(buffer, datagram->size), bytes.substr(0, 4));
        EXPECT_EQ(datagram->truncated, bytes == "longer");
        EXPECT_EQ(datagram->sender.port, sender.GetLocalAddress().port);
    }
    receiver.SetRecvTimeout(kBrief);
    EXPECT_FALSE(receiver.RecvFrom(buffer));
}

}  // namespace
}  // namespace kwb

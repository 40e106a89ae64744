#include <filesystem>

#include "kwb/base/digest.hpp"
#include "tests/center/fixtures.hpp"

namespace VORNSDK {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

class TicketFile : public testing::Test {
protected:
    TicketFile() {
        CenterLink first(center, config);
        stored = first->GetAuthenticationDetails();
        name = folder.Files().at(0);
    }

    Center center{{.centres = 5}};
    test::TempFolder folder;
    const std::string config = "PersistentSession=1;TempDir=" + folder.Path();
    AuthenticationDetails stored;
    std::string name;
};

TEST_F(TicketFile, IsPrivateAndHoldsVersionTicketExpiryTheSettingsReplyAndTheirDigest) {
    EXPECT_THAT(folder.Files(), ElementsAre(testing::MatchesRegex("drav_ps[0-9a-f]{32}\\.dat")));
    EXPECT_EQ(fs::status(folder.Path(name)).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    std::string head = std::string("\3\0\0\0", 4) + stored.ticket + "\r\n";
    for (int shift = 0; shift < 64; shift += 8) head += static_cast<char>(stored.ticketExpiry >> shift);
    const std::string content = folder.Read(name);
    ASSERT_GT(content.size(), 32u);
    const std::string digested = content.substr(0, content.size() - 32);
    const auto digest = kwb::KWBSHA256::ComputeBytes(digested);
    EXPECT_TRUE(digested.starts_with(head));
    EXPECT_TRUE(digested.ends_with(standin::Writer().Text16(center.Service<standin::Login>().SettingsText()).Bytes()));
    EXPECT_EQ(content.substr(digested.size()), std::string(digest.begin(), digest.end()));
}

TEST_F(TicketFile, SparesTheNextEngineItsLogin) {
    CenterLink second(center, config);
    const SafeSession standBy = second.broker.GetSafeSession();
    EXPECT_TRUE(standBy.hasTicket);
    EXPECT_EQ(standBy.session->GetSettings()->Ext().text, stored.settings->Ext().text);

    EXPECT_EQ(AskAboutAnAddress(second), "ok");
    EXPECT_EQ(center.Requests().back().ticket, stored.ticket);
    EXPECT_EQ(second->GetAuthenticationDetails().ticketExpiry, stored.ticketExpiry);
    EXPECT_EQ(center.Count(Op::Auth), 1U);
}

TEST_F(TicketFile, IsNotSharedWithAnotherInstanceNorKeptUnasked) {
    CenterLink other(center, "InstanceId=../2;" + config);
    EXPECT_NE(other->GetTicket(), stored.ticket);
    EXPECT_EQ(folder.Files().size(), 2U);

    CenterLink forgetful(center);
    forgetful.broker.GetSession();
    EXPECT_THAT(forgetful.folder.Files(), IsEmpty());
}

TEST_F(TicketFile, AnyDamageLeadsToANormalLogin) {
    const std::string whole = folder.Read(name);
    CenterLink second(center, config);
    for (size_t size = 0; size < whole.size(); ++size) {
        folder.Write(name, whole.substr(0, size));
        ASSERT_FALSE(second.broker.GetSafeSession().hasTicket) << size;
    }
    // In place, as a bad sector or a stray writer would, so that the file keeps its shape.
    for (size_t at = 0; at + 5 <= whole.size(); ++at) {
        std::string overwritten = whole;
        for (size_t n = at; n < at + 5; ++n) overwritten[n] = static_cast<char>(~overwritten[n]);
        folder.Write(name, overwritten);
        ASSERT_FALSE(second.broker.GetSafeSession().hasTicket) << at;
    }
    folder.Write(name, '\2' + whole.substr(1));
    EXPECT_NE(second->GetTicket(), stored.ticket);
    EXPECT_EQ(folder.Read(name).size(), whole.size());
}

// One answer of the Center and the file's own fields: a file of 65 MiB and 1 KiB, its ticket grown to fill it, is read,
// and one a byte longer is refused before it is read.
TEST_F(TicketFile, TheLargestIsReadAndALongerOneRefused) {
    constexpr size_t kLargest = (size_t{65} << 20) + 1024;
    constexpr size_t kTicketStart = 4, kDigestSize = 32;
    const std::string whole = folder.Read(name);
    for (const size_t size : {kLargest, kLargest + 1}) {
        std::string content = whole.substr(0, whole.size() - kDigestSize);
        content.insert(kTicketStart, size - whole.size(), 't');
        const auto digest = kwb::KWBSHA256::ComputeBytes(content);
        folder.Write(name, content.append(digest.begin(), digest.end()));
        ASSERT_EQ(fs::file_size(folder.Path(name)), size);
        CenterLink next(center, config);
        EXPECT_EQ(next.broker.GetSafeSession().hasTicket, size == kLargest) << size;
    }
}

TEST_F(TicketFile, IsNeverWrittenThroughALink) {
    fs::remove(folder.Path(name));
    const std::string victim = folder.Write("victim", "untouched");
    fs::create_symlink(victim, folder.Path(name));
    fs::create_symlink(victim, fs::path(folder.Path(name)).replace_extension(".tmp"));
    CenterLink second(center, config);
    second.broker.GetSession();
    EXPECT_EQ(folder.Read("victim"), "untouched");
    EXPECT_FALSE(fs::is_symlink(folder.Path(name)));
}

TEST_F(TicketFile, FailoverFromItSkipsNoCentre) {
    center.Script({.op = Op::Ping, .times = 4, .httpStatus = 503});
    CenterLink second(center, config);
    DoBackgroundActivity(second);

    std::vector<int> pinged;
    for (const standin::Request& ping : center.Requests(Op::Ping)) pinged.push_back(ping.centre);
    EXPECT_THAT(pinged, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(AskAboutAnAddress(second), "ok");
    EXPECT_EQ(center.Count(Op::Auth), 1U);
}

}  // namespace
}  // namespace VORNSDK

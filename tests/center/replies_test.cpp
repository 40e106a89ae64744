#include "center/replies.hpp"

#include <gmock/gmock.h>

#include "standins/center/codec.hpp"
#include "wire/protocol_stream.hpp"
#include "wire/reply_stream.hpp"

namespace VORNSDK {
namespace {

using testing::ElementsAre;

TEST(CacheDeltas, GiveTheirItemsFromAnyStreamAndLeaveWhatFollows) {
    const auto answer = std::make_shared<const std::string>(
        standin::Writer().Text16("next").U32(2).U8(1).Text16("k1").U8(2).Text16("").U8(9).Bytes());
    const struct {
        std::unique_ptr<QVStream> stream;
        bool inPlace;
    } cases[] = {{std::make_unique<CReplyStream>(*answer, answer), true},
                 {std::make_unique<CReplyStream>(*answer), false},
                 {std::make_unique<CProtocolStream>(*answer), false}};
    for (const auto& c : cases) {
        const long sharedBefore = answer.use_count();
        const AntiSpamCacheDelta delta = ReadAntiSpamCacheDelta(*c.stream);
        EXPECT_EQ(delta.syncPoint, "next");
        EXPECT_THAT(delta.items, ElementsAre(CClassKey{1, "k1"}, CClassKey{2, ""}));
        EXPECT_EQ(c.stream->UnreadCount(), 1U);
        EXPECT_EQ(answer.use_count() > sharedBefore, c.inPlace) << "the items are left in the answer";
    }
}

// The attributes are a header block walked from the start of the text, so that one empty line in front of the headers
// is passed over, and a second one ends the block.
TEST(AuthReply, TakesTheParentFromAttributesReadFromTheirFirstLine) {
    const struct {
        const char* attributes;
        const char* parent;
    } cases[] = {
        {"parent: P\r\n", "P"},
        {"other: o\r\nPARENT : P\r\n", "P"},
        {"\r\nparent: P\r\n", "P"},
        {"\nparent: P\n", "P"},
        {"\r\n\r\nparent: P\r\n", ""},
        {"other: o\r\n\r\nparent: P\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string answer = standin::Writer().Text16("ticket").U32(60).Text16(c.attributes).Bytes();
        CProtocolStream stream(answer);
        EXPECT_EQ(ReadAuthReply(stream).parent, c.parent) << c.attributes;
    }
}

}  // namespace
}  // namespace VORNSDK

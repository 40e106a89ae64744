#include "message/reports/message_reports.hpp"

#include <gtest/gtest.h>

#include "kwb/archive/gzip.hpp"
#include "kwb/io/big_buffer.hpp"
#include "message/model/message.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/text_stream.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

using standin::Op;

TEST(CollectedSample, EndsWithTheChunkThatReachesTheSize) {
    const standin::Center center;
    test::CenterLink link(center);
    const MessageReports reports(link.broker, link.stats);
    const CPtr<CMessage> message = MakeObject<CMessage>();
    // The message has no stream yet, so a sample of even one byte is refused with an exception.
    EXPECT_THROW(reports.SaveSample(*message, 1), CLogicError);

    // Each number is the length so far, so the text keeps changing and a shifted piece would not
    // compare equal.
    std::string bytes;
    while (bytes.size() < 200000) bytes += std::to_string(bytes.size());
    message->stream = MakeObject<test::TextStream>(bytes);
    message->envelope->senderIp = "192.0.2.1";
    message->envelope->mailFrom = "ann@example.org";
    reports.SaveSample(*message, 0);
    EXPECT_EQ(center.Count(Op::CollectMessage), 0u);

    // The text arrives in chunks of 4096 bytes. A limit of 5000 falls in the second chunk, which
    // is still sent whole: 8192 bytes.
    const std::pair<uint32_t, size_t> cases[] = {{4096, 4096}, {5000, 8192}, {UINT32_MAX, bytes.size()}};
    for (const auto& [size, sent] : cases) {
        reports.SaveSample(*message, size);
        auto fields = center.Requests(Op::CollectMessage).back().fields;
        EXPECT_EQ(fields["senderIp"] + " " + fields["mailFrom"] + " " + fields["value"], "192.0.2.1 ann@example.org 1");
        kwb::KWBBigBuffer sample(bytes.size(), {});
        kwb::KWBZipUtils::UncompressToBuffer(sample, fields["gzippedMessage"]);
        EXPECT_TRUE(sample.GetData() == bytes.substr(0, sent)) << size;
    }
}

}  // namespace
}  // namespace VORNSDK

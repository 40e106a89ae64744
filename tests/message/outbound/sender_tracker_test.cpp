/*
 * Runs the sender tracker over an empty message and checks two effects: the trace reports that no
 * SenderID was found, and the result's senderId stays unset.
 */
#include "message/outbound/sender_tracker.hpp"

#include <gtest/gtest.h>

#include "center/session_broker.hpp"
#include "core/stats_collector.hpp"
#include "message/model/class_result.hpp"
#include "message/model/message.hpp"
#include "message/signature/rule_instances.hpp"
#include "tests/support/trace_reader.hpp"

namespace VORNSDK {
namespace {

TEST(SenderTracker, TracesAMessageWithoutSenderAlsoWhenNothingIsTracked) {
    // The first pass leaves the cache setting alone and the second sets it to 0. The failure
    // messages print the keys because they are all that tells the two passes apart.
    for (const char* keys : {"", "OSPatternsCacheMaxEntries=0"}) {
        const auto settings = CSettings::Create(std::string("ServerAddress=center.invalid;") + keys)
                                  ->WithExtSettings(CExtSettings::Parse("X-OutboundSpam-Enabled: 1\r\n"));
        CSessionBroker broker;
        CStatsCollector stats;
        SenderTracker senders(*settings, broker, stats);
        const auto result = MakeObject<CClass>();
        result->signature = MakeObject<CMessageSignature>(settings, nullptr);

        test::TraceReader trace;
        senders.HandleVORNOS(*MakeObject<CMessage>(), *result, *settings);
        EXPECT_TRUE(trace.WaitFor("CMain::HandleVORNOS(): SenderID not found\n")) << keys;
        EXPECT_FALSE(result->senderId) << keys;
    }
}

}  // namespace
}  // namespace VORNSDK

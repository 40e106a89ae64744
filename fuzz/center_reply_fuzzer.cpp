/*
 * Gives the input to each reader of replies in turn, with a fresh stream each time, so that every
 * reader starts at the first byte. Feed swallows the two exception types by which a reader refuses
 * malformed bytes. The DNS reply is parsed outside Feed, so an exception from there is a find.
 */
#include "center/dns_over_http.hpp"
#include "center/envelope.hpp"
#include "center/replies.hpp"
#include "center/session_health.hpp"
#include "fuzz/fuzz_target.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/reply_stream.hpp"
#include "wire/reqio_exception.hpp"

namespace {

using namespace VORNSDK;

template <class Read>
void Feed(std::string_view input, Read read) try {
    CReplyStream stream(input);
    read(stream);
} catch (const reqio_exception&) {
} catch (const CException&) {
}

template <class Value>
void FeedReply(std::string_view input, Value (*readValue)(QVStream&)) {
    // Read twice: bare, and then through the operation that wraps the value, whose status is
    // checked as well.
    Feed(input, readValue);
    Feed(input, [&](QVStream& stream) {
        ValueResponseOP reply(readValue);
        reply.Read(stream);
        CheckOperationStatus(reply);
    });
}

}  // namespace

// The same bytes stand in turn for everything that the Center or the name service may answer.
void Fuzz(std::string_view input) {
    Feed(input, [](QVStream& stream) { CProtocolResponse::Read(stream, 0); });
    FeedReply(input, ReadAuthReply);
    FeedReply(input, ReadAntiSpamCacheDelta);
    FeedReply(input, ReadWebSecCacheDelta);
    FeedReply(input, ReadIpRepCacheDelta);
    FeedReply(input, ReadRuleInstance);
    CDnsOverHttp().ParseReply(input);
}

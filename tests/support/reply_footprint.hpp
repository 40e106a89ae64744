#pragma once

#include <functional>
#include <string>

#include "center/session.hpp"
#include "standins/center/codec.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/raw_server.hpp"
#include "tests/support/resident_memory.hpp"

namespace test {

// Where the request id lies in the body of a request and of an answer of the Center.
inline constexpr size_t kRequestIdInRequest = 7;
inline constexpr size_t kRequestIdInAnswer = 5;
inline constexpr size_t kRequestIdSize = 4;

// The body of a successful answer to one operation, whose own part `writeBody` writes.
inline std::string OperationAnswer(const std::function<void(standin::Writer&)>& writeBody) {
    constexpr uint32_t kResponseMagic = 0xFEDCBA98;
    standin::Writer out;
    out.U32(kResponseMagic).U8(0).U32(0).U32(0).Text16("");  // magic, reserved, id, status and its text
    out.U32(0).Text16("").U32(0);                            // the operation's status, its text, back-off seconds
    writeBody(out);
    return out.Bytes();
}

// An answer to a delta request whose items are the shortest there are: three bytes each.
inline std::string ShortItemDeltaAnswer(size_t count, bool keyFirst) {
    return OperationAnswer([&](standin::Writer& out) {
        out.Text16("point").U32(count);
        for (size_t i = 0; i < count; ++i) keyFirst ? out.Text16("").U8(0) : out.U8(1).Text16("");
    });
}

// An answer to a ClassifyUrl request: a family whose children and rules are the shortest there are, twelve bytes
// each, and whose children are all keyed as their parent is. The rules may have another pattern.
inline std::string FamilyAnswer(bool isFull, const std::string& key, size_t children, size_t rules,
                                const std::string& pattern = "a") {
    return OperationAnswer([&](standin::Writer& out) {
        out.U8(isFull).U16(0).U32(children).U32(rules);  // kind, reserved, children, rules
        out.U8(0).Text16(key).U32(60).U32(0);            // no categories, key, time to live, refresh value
        for (size_t i = 0; i < children; ++i) out.U8(1).U8(0).Text16("").U16(80).Text16("").U32(0);
        for (size_t i = 0; i < rules; ++i) out.U8(1).U8(1).U8(0).Text16(pattern).Text16("").U32(0);
    });
}

inline std::string ShortChildFamilyAnswer(size_t count) { return FamilyAnswer(true, "example.com", count, 0); }

// An answer to a rule-set list request whose keys are one set and `empty` empty entries.
inline std::string EmptyEntryListAnswer(size_t empty) {
    return OperationAnswer(
        [&](standin::Writer& out) { out.Text32("status: ok\r\nkeys: a," + std::string(empty, ',') + "\r\n"); });
}

// How much the resident memory grows while `exchange` has a session receive an answer with this body, in MiB. The
// centre has its answer ready before the measurement begins, so that the figure is the engine's alone, and only puts
// the id of each request into it.
inline double ReplyFootprintMegabytes(const std::string& body, const std::string& moreConfig,
                                      const std::function<void(VORNSDK::CSession&)>& exchange) {
    std::string answer = RawResponse("200 OK", body);
    const size_t idAt = answer.size() - body.size() + kRequestIdInAnswer;
    const RawServer centre([&](RawConnection& peer) {
        while (const auto request = peer.Read()) {
            answer.replace(idAt, kRequestIdSize, request->body, kRequestIdInRequest, kRequestIdSize);
            peer.Send(answer);
        }
    });
    const standin::Center unused;
    CenterLink link(unused, "Port=" + std::to_string(centre.Port()) + ";" + moreConfig);
    VORNSDK::CSession session(link.broker, {.address = "127.0.0.1", .hostName = "centre"}, link.settings);

    ResetResidentPeak();
    const double before = ResidentMegabytes();
    exchange(session);
    return PeakResidentMegabytes() - before;
}

}  // namespace test

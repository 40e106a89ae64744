#include "center/envelope.hpp"

#include <atomic>

#include "kwb/platform/clock.hpp"
#include "wire/primitives.hpp"
#include "wire/reqio_exception.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

constexpr uint16_t kProtocolVersion = 280;
constexpr uint32_t kRequestMagic = 0x87654321;
constexpr uint32_t kResponseMagic = 0xFEDCBA98;

std::atomic<uint32_t> lastRequestId{0};

void WriteOpCode(QVStream& stream, OpCode code) { WriteNetByte(stream, static_cast<uint8_t>(code)); }

}  // namespace

uint32_t NextRequestId() { return lastRequestId.fetch_add(1, std::memory_order_relaxed) + 1; }

void CProtocolRequest::Write(QVStream& stream) const {
    WriteNetUInt16(stream, kProtocolVersion);
    WriteNetUInt32(stream, kRequestMagic);
    WriteNetChar(stream, static_cast<int8_t>(kwb::SummerTimeZoneHours()));
    WriteNetUInt32(stream, id);
    WriteString16(stream, ticket);
    WriteString16(stream, extraText);
    for (const Operation& operation : operations) {
        WriteOpCode(stream, operation.request.GetOpCode());
        operation.request.Write(stream);
    }
    WriteOpCode(stream, OpCode::EndOfOperations);
}

CProtocolResponse CProtocolResponse::Read(QVStream& stream, uint32_t expectedId) {
    if (ReadNetUInt32(stream) != kResponseMagic) {
        throw reqio_exception(reqio_exception::kMalformed, "Invalid Response format");
    }
    ReadNetByte(stream);  // Reserved.
    if (ReadNetUInt32(stream) != expectedId) {
        throw reqio_exception(reqio_exception::kMalformed, "Invalid Response format. bad request id");
    }
    return {.status = ReadNetUInt32(stream), .statusText = ReadString16(stream)};
}

}  // namespace VORNSDK

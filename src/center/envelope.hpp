#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "center/operation.hpp"

// The frame around the operations of one exchange.
namespace VORNSDK {

// Counts from 1 for the whole process, and wraps.
uint32_t NextRequestId();

struct Operation {
    const CProtocolRequestOP& request;
    CProtocolResponseOP* reply = nullptr;  // Null when the reply is not read.
};

struct CProtocolRequest {
    uint32_t id = 0;
    std::string_view ticket{};
    std::string_view extraText{};
    std::span<const Operation> operations{};  // None makes a ping.

    void Write(QVStream& stream) const;
};

// The header of a response. One reply for each operation follows it.
struct CProtocolResponse {
    uint32_t status = 0;
    std::string statusText{};

    // Raises reqio_exception for anything but the answer to that request.
    static CProtocolResponse Read(QVStream& stream, uint32_t expectedId);
};

}  // namespace VORNSDK

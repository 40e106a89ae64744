#pragma once

#include <cstdint>
#include <string>

#include "core/object.hpp"
#include "core/stream.hpp"

// What the host says about a message. None of it is locked: one call at a time may use a message.
namespace VORNSDK {

// The addresses are not kept.
class CRecipients : public ZSDKRecipients {
public:
    void Add() { ++count_; }
    uint32_t GetCount() const { return count_; }

private:
    uint32_t count_ = 0;
};

struct CEnvelope : ZSDKEnvelope {
    const CPtr<CRecipients> recipients = MakeObject<CRecipients>();
    std::string mailFrom;
    std::string senderIp;  // the header pass normalises or clears it, and may put a relay in its place
};

struct CMessage : ZSDKMessage {
    const CPtr<CEnvelope> envelope = MakeObject<CEnvelope>();
    CPtr<IStream> stream;
    std::string senderId;  // for outbound tracking
};

}  // namespace VORNSDK

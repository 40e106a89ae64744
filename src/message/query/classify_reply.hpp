#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "center/operation.hpp"
#include "message/model/key_results.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {

// The Center's answer for one value of the request.
struct CCategoryResult {
    const CFeatureText* value = nullptr;  // in the signature
    uint32_t flags = 0;
    SpamClass spamClass = SpamClass::Unknown;
    uint8_t level = 0;
    int32_t lifetime = 0;  // in seconds
    int32_t ttd = 0;
    std::string name;
    uint32_t vodFlags = 0;
    OutbreakClass vodClass = OutbreakClass::Unknown;
    int32_t vodLifetime = 0;
};

struct ClassifyAnswer {
    std::string reference;
    uint32_t centerValue = 0;
    CMsgClassInternal message;
    std::map<FeatureKind, std::vector<CCategoryResult>> results;  // has every kind
};

// Reads the reply to a request that was made of `signature`. The answers for attachments go into the signature's
// attachment values. Throws CGeneralError 400 when the reply refers to something that was not asked.
class CProtocolResponseClassifyMessage final : public CProtocolResponseOP {
public:
    explicit CProtocolResponseClassifyMessage(CMessageSignature& signature) : signature_(signature) {}

    const ClassifyAnswer& Answer() const { return answer_; }

private:
    void ReadBody(QVStream& stream) override;

    CMessageSignature& signature_;
    ClassifyAnswer answer_;
};

VodLevel LevelOf(OutbreakClass outbreakClass);

}  // namespace VORNSDK

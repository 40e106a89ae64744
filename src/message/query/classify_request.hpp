#pragma once

#include <cstdint>

#include "center/operation.hpp"

namespace VORNSDK {

class CMessageSignature;

// Tells the Center what kind of question this is.
enum class QueryKind : uint8_t {
    QueryMode = 0,  // the host asked for it
    FirstPass = 1,
    SecondPass = 2,  // with the image values
};

// Asks the Center about a message by its signature, which must outlive the request.
class CProtocolRequestOPClassifyMessage final : public CProtocolRequestOP {
public:
    CProtocolRequestOPClassifyMessage(const CMessageSignature& signature, QueryKind kind)
        : signature_(signature), kind_(kind) {}

    OpCode GetOpCode() const override { return OpCode::ClassifyMessage; }
    void Write(QVStream& stream) const override;

private:
    const CMessageSignature& signature_;
    const QueryKind kind_;
};

}  // namespace VORNSDK

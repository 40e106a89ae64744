#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "center/op_code.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// One question to the Center. Write() gives the body alone; the session writes the code before it.
class CProtocolRequestOP : public IWriteableObject {
public:
    virtual OpCode GetOpCode() const = 0;
};

// The answer to one operation: a status and, when that is 0, a back-off value and the operation's own body.
class CProtocolResponseOP : public IReadableObject {
public:
    // The back-off value counts only once the body has been read completely.
    void Read(QVStream& stream) final;

    uint32_t GetStatus() const { return status_; }
    const std::string& GetStatusText() const { return statusText_; }

protected:
    virtual void ReadBody(QVStream& stream) = 0;

private:
    uint32_t status_ = 0;
    std::string statusText_;
};

// An operation whose body is too short to deserve a class: `writeBody(QVStream&)` writes it.
template <class WriteBody>
class InlineRequestOP final : public CProtocolRequestOP {
public:
    InlineRequestOP(OpCode code, WriteBody writeBody) : code_(code), writeBody_(std::move(writeBody)) {}

    OpCode GetOpCode() const override { return code_; }
    void Write(QVStream& stream) const override { writeBody_(stream); }

private:
    OpCode code_;
    WriteBody writeBody_;
};

inline auto BodilessRequestOP(OpCode code) {
    return InlineRequestOP(code, [](QVStream&) {});
}

// A reply whose body is what one function reads. The value stays empty when the operation failed.
template <class Value>
class ValueResponseOP final : public CProtocolResponseOP {
public:
    explicit ValueResponseOP(Value (*readValue)(QVStream&)) : readValue_(readValue) {}

    Value Take() { return std::move(value_); }

private:
    void ReadBody(QVStream& stream) override { value_ = readValue_(stream); }

    Value (*readValue_)(QVStream&);
    Value value_{};
};

}  // namespace VORNSDK

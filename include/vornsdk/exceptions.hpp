#pragma once

#include <cstdint>
#include <string>

#include "vornsdk/vornstring.hpp"

namespace VORNSDK {

// The Center's answers may bring further codes.
enum e_VORNErrors : int32_t {
    kErrorGeneral = 1,
    kErrorInvalidConfiguration = 2,
    kErrorInvalidArgument = 3,
    kErrorCommunication = 200,
    kErrorStillUnableToConnect = 201,
    kErrorConnectionFailed = 202,
    kErrorConnectionTimeout = 203,
    kErrorRequestTimeout = 204,
    kErrorAuthentication = 300,
    kErrorAuthenticationRefused = 301,
    kErrorAuthenticationWithdrawn = 302,
    kErrorCenterStatus = 400,
};

// The root of every failure that reaches a host. Its subclass tells the kind.
class VORNSDK_API CException {
public:
    CException(e_VORNErrors code, const vornstring& message);
    CException(e_VORNErrors code, const char* message) : CException(code, vornstring(message)) {}
    CException(e_VORNErrors code, const std::string& message) : CException(code, message.c_str()) {}
    CException(const CException& other);
    CException& operator=(const CException& other);
    virtual ~CException();

    e_VORNErrors Code() const { return code_; }

    // Never NULL.
    const char* Text() const { return message_ ? static_cast<const char*>(message_) : ""; }

private:
    vornstring message_;
    e_VORNErrors code_;
};

// Files, the configuration, and whatever fits no other kind.
class VORNSDK_API CGeneralError : public CException {
public:
    using CException::CException;
    ~CGeneralError() override;
};

// The host asked for something that cannot be done.
class VORNSDK_API CLogicError : public CException {
public:
    using CException::CException;
    ~CLogicError() override;
};

// The Center could not be reached, or answered badly.
class VORNSDK_API CCommError : public CException {
public:
    using CException::CException;
    ~CCommError() override;
};

// The Center refused the engine.
class VORNSDK_API CAuthError : public CException {
public:
    using CException::CException;
    ~CAuthError() override;
};

// Reserved for faults of a message; the engine raises none.
class VORNSDK_API CMessageError : public CException {
public:
    using CException::CException;
    ~CMessageError() override;
};

}  // namespace VORNSDK

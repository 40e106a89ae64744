#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

CException::CException(e_VORNErrors code, const vornstring& message) : message_(message), code_(code) {}
CException::CException(const CException& other) = default;
CException& CException::operator=(const CException& other) = default;

// Defined here so that the type information lives in the library, and a host's handlers match it.
CException::~CException() = default;
CGeneralError::~CGeneralError() = default;
CLogicError::~CLogicError() = default;
CCommError::~CCommError() = default;
CAuthError::~CAuthError() = default;
CMessageError::~CMessageError() = default;

}  // namespace VORNSDK

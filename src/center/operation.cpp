#include "center/operation.hpp"

#include "center/back_off.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

void CProtocolResponseOP::Read(QVStream& stream) {
    status_ = ReadNetUInt32(stream);
    statusText_ = ReadString16(stream);
    if (status_ != 0) return;
    const uint32_t backOffSeconds = ReadNetUInt32(stream);
    ReadBody(stream);
    CBackOff::Instance().Report(backOffSeconds);
}

}  // namespace VORNSDK

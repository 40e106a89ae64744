#include "settings/category/interpolation.hpp"

#include <utility>

#include "kwb/base/numbers.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

CInterpolation::CInterpolation(InterpolationId id, Params params) : id_(id), params_(std::move(params)) {}

void CInterpolation::Write(QVStream& stream) const {
    WriteNetByte(stream, static_cast<uint8_t>(id_));
    WriteList16(stream, params_, WriteString16);
}

std::string_view CInterpolation::TextParam(size_t index) const {
    return index < params_.size() ? std::string_view(params_[index]) : std::string_view();
}

int32_t CInterpolation::NumberParam(size_t index) const { return kwb::ParseInt32(TextParam(index)); }

}  // namespace VORNSDK

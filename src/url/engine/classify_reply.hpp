#pragma once

#include <cstdint>
#include <utility>

#include "center/operation.hpp"
#include "url/model/center_record.hpp"

namespace VORNSDK {

// The Center's answer to a ClassifyUrl request, read within the budget of the cache that is to hold it.
class ClassifyUrlReply final : public CProtocolResponseOP {
public:
    explicit ClassifyUrlReply(uint64_t familyBudget) : familyBudget_(familyBudget) {}

    CenterRecord Take() { return std::move(record_); }

private:
    void ReadBody(QVStream& stream) override { record_ = ReadCenterRecord(stream, familyBudget_); }

    const uint64_t familyBudget_;
    CenterRecord record_{};
};

}  // namespace VORNSDK

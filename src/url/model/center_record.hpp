#pragma once

#include "url/model/parent_updates.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// The Center's answer for one key.
struct CenterRecord {
    bool isFullEntry = true;  // Then the parent stands for itself, and the operations mean nothing.
    CUrlParentUpdates content{};
};

// Reads the body of a ClassifyUrl reply; its time to live starts now. Rules that cannot be used are left out.
// Raises reqio_exception.
CenterRecord ReadCenterRecord(QVStream& stream);

}  // namespace VORNSDK

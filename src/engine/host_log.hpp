#pragma once

#include "vornsdk/zsdk.h"

namespace VORNSDK {

// Hands the diagnostic lines of every engine in the process to `callback`; null hands them to nobody.
void SetHostLogCallback(ZSDKLogCallback callback);

}  // namespace VORNSDK

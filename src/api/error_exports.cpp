#include "core/error_record.hpp"
#include "vornsdk/zsdk.h"

using namespace VORNSDK;

int32_t ZSDKException_GetType() { return static_cast<int32_t>(ThreadErrorRecord().type); }

int32_t ZSDKException_GetErrorCode() { return ThreadErrorRecord().code; }

zsdkstring ZSDKException_GetErrorDescription() { return DuplicateString(ThreadErrorRecord().description); }

int32_t ZSDKThread_Attach() {
    ThreadErrorRecord();
    return 1;
}

int32_t ZSDKThread_Detach() { return DropThreadErrorRecord(); }

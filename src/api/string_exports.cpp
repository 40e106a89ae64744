#include "vornsdk/vornstring.hpp"
#include "vornsdk/zsdk.h"

const char* zsdkstring_getstring(zsdkstring text) { return text; }

int32_t zsdkstring_close(zsdkstring text) {
    DeallocString(text);
    return 0;
}

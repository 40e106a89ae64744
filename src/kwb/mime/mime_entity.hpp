#pragma once

#include "kwb/mime/content_type.hpp"
#include "kwb/text/header_block.hpp"

namespace kwb {

// What the header of a message or of a part says about it.
struct MimeEntity {
    CHeaderBlock headers;  // as read, with the empty line; cut off at 10000 bytes
    ContentType contentType;
};

}  // namespace kwb

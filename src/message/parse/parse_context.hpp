#pragma once

#include <cstdint>

#include "message/signature/message_signature.hpp"

namespace VORNSDK {

// What the parser of a message shares with the parsers of the messages attached to it.
struct ParseContext {
    CMessageSignature& signature;

    // Of the decoded text, in bytes.
    uint32_t textSize = 0;
    uint32_t largestTextPartSize = 0;

    // What the archives have cost so far.
    int32_t archiveEntries = 0;
    uint32_t archivesOpened = 0;
    uint64_t unrecordedBytes = 0;  // unpacked for entries without a record of their own
};

}  // namespace VORNSDK

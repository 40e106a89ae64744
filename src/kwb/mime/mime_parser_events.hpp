#pragma once

#include <cstddef>
#include <string_view>

#include "kwb/mime/mime_entity.hpp"
#include "kwb/mime/run_of_pieces.hpp"

namespace kwb {

// Hears the structure of a whole message, from every level of it. Arguments are valid during the call only, and
// positions count from the start of the piece of data that the reporting level is working on.
class IMimeParser {
public:
    virtual ~IMimeParser() = default;

    // Any header is complete, whether or not OnHeaders follows.
    virtual void OnBodyStart(ptrdiff_t position) = 0;
    // The header of a message or of a leaf part. Nested multiparts and the wrappers of embedded messages report none.
    virtual void OnHeaders(const MimeEntity& entity, ptrdiff_t position) = 0;
    // A message/rfc822 or message/partial entity is about to be opened, or a text/rfc822-headers entity has begun.
    virtual void OnEmbeddedMessage() {}

    // One of the two begins follows each OnHeaders. A multipart message that is cut off inside a part does not end.
    virtual void OnMessageBegin(const MimeEntity& /*entity*/, ptrdiff_t /*position*/) {}
    virtual void OnMessageEnd() {}
    virtual void OnPartBegin(const MimeEntity& /*entity*/, ptrdiff_t /*position*/) {}
    virtual void OnPartEnd() {}

    // The delimiter lines of a multipart.
    virtual void OnPreambleEnd(const MimeEntity& /*multipart*/, ptrdiff_t /*position*/) {}
    virtual void OnMultipartPartBegin(const MimeEntity& /*multipart*/, ptrdiff_t /*position*/) {}
    virtual void OnMultipartPartEnd(const MimeEntity& /*multipart*/, ptrdiff_t /*position*/) {}
    virtual void OnEpilogue(const MimeEntity& /*multipart*/, ptrdiff_t /*position*/) {}

    // The body of a leaf, as sent and with its transfer encoding undone. Either may be empty.
    virtual void OnBodyData(std::string_view data, ptrdiff_t position) = 0;
    virtual void OnDecodedData(std::string_view data) = 0;
    // Several pieces of a body at once. Each goes to OnBodyData, unless a parser that reads them all alike takes the
    // run.
    virtual void OnBodyRun(PieceRun body, ptrdiff_t position) {
        body.ForEachPiece([&](std::string_view piece) { OnBodyData(piece, position); });
    }

    // For whoever feeds the message to call, before and after it.
    virtual void OnParseStart() {}
    virtual void OnParseFinish() {}
};

}  // namespace kwb

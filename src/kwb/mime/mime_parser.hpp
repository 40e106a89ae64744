#pragma once

#include "kwb/mime/chunk_decoder.hpp"
#include "kwb/mime/mime_parser_events.hpp"
#include "kwb/mime/part_scanner.hpp"

namespace kwb {

// The base of a message parser: it owns the root scanner and decodes the bodies. A derived class overrides
// OnDecodedData and the events it cares for, and calls the base of any of the three below that it overrides.
class KWBMimeParser : public IMimeParser {
public:
    explicit KWBMimeParser(bool stopAfterHeaders = false)
        : root_(*this, KWBRecursiveMimePartScanner::Role::Message, 0, stopAfterHeaders) {}

    // Takes the message: Begin, ProcessData for each chunk, End.
    KWBBaseMimeEvents& Root() { return root_; }
    // ProcessData of the root, for a message read from inside another message: see ProcessRun.
    void Feed(PieceRun chunk) { root_.ProcessRun(chunk); }

    // Where the body began behind the latest header; 0 until the message's own header is complete.
    size_t BodyStart() const { return bodyStart_; }

    void OnBodyStart(ptrdiff_t position) override { bodyStart_ = static_cast<size_t>(position); }
    void OnHeaders(const MimeEntity& entity, ptrdiff_t /*position*/) override { decoder_.SetEncoding(entity.headers); }
    void OnBodyData(std::string_view data, ptrdiff_t /*position*/) override { OnDecodedData(decoder_.Decode(data)); }

protected:
    // Whether the body being read is not transfer-encoded, so that a run of its pieces decodes to itself.
    bool DecodesAsIs() const { return decoder_.PassesThrough(); }

private:
    KWBRecursiveMimePartScanner root_;
    KWBChunkDecoder decoder_;
    size_t bodyStart_ = 0;
};

}  // namespace kwb

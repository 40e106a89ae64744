#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "message/model/message.hpp"
#include "message/parse/message_parser.hpp"

namespace VORNSDK {

// Reads a message into a new signature, in two passes: what its header shows may make the rest needless. Both throw
// CLogicError for a message without a stream, and whatever the stream throws.
class MessageAnalysis {
public:
    MessageAnalysis(CMessage& message, CMessageSignature& signature);

    void ProcessHeaders();
    // After ProcessHeaders. Leaves the stream at its start.
    void ProcessBody();

private:
    IStream& Stream(const char* errorWithout) const;
    // Shows the next chunk to the rules and to the parser, and returns it. Empty at the end.
    std::string_view FeedChunk(IStream& stream);
    void ReadHeader(IStream& stream);
    void CollectSmallImages(IStream& stream);
    void RunLinkRules();

    CMessage& message_;
    CMessageSignature& signature_;
    ParseContext context_;
    TextCollectors collectors_;
    CMyMimeParser parser_;

    std::optional<std::string_view> behindHeader_;  // the rest of the chunk in which the header ended, if it did
    std::array<char, kStreamChunkSize> buffer_;
};

}  // namespace VORNSDK

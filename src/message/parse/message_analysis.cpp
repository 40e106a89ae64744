#include "message/parse/message_analysis.hpp"

#include <string>

#include "message/parse/body_features.hpp"
#include "message/parse/header_features.hpp"
#include "message/parse/image_pass.hpp"
#include "message/signature/rule_instances.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

MessageAnalysis::MessageAnalysis(CMessage& message, CMessageSignature& signature)
    : message_(message),
      signature_(signature),
      context_{signature},
      collectors_(signature.Settings()),
      parser_(context_, collectors_) {}

void MessageAnalysis::ProcessHeaders() {
    ReadHeader(Stream("Message Stream not initialized - Header"));
    CollectHeaderFeatures(*message_.envelope, signature_);
    signature_.Rules().RunHeaderRules(signature_.headers, signature_.relayAddresses);

    const CSettings& settings = signature_.Settings();
    if (signature_.ndr && settings.Ext().ndr.ndr2Enabled && settings.Ext().ndr.msgIdEnabled) {
        collectors_.messageIds.emplace(settings.Config().classification.messageIds);
    }
}

// Between equally strong rules the later hit wins, so the order of these steps is part of the verdict.
void MessageAnalysis::ProcessBody() {
    IStream& stream = Stream("Message Stream not initialized -Body");
    if (behindHeader_) {
        parser_.Root().ProcessData(*behindHeader_);
        while (!FeedChunk(stream).empty()) {
        }
    }
    stream.Seek(0);

    collectors_.urls.Flush();
    RunLinkRules();
    parser_.Root().End();
    collectors_.urls.Flush();  // a message that is cut off inside a part gives up its last line only at its end
    signature_.emptyBody = parser_.IsBodyBlank();

    RuleInstances& rules = signature_.Rules();
    rules.EndMessage(
        {.message = signature_.bytesRead, .largestPart = context_.largestTextPartSize, .text = context_.textSize});
    CollectBodyFeatures(collectors_, signature_);
    CollectSmallImages(stream);
    rules.RunCompoundRules();
}

IStream& MessageAnalysis::Stream(const char* errorWithout) const {
    if (!message_.stream) throw CLogicError(kErrorInvalidArgument, errorWithout);
    return *message_.stream;
}

std::string_view MessageAnalysis::FeedChunk(IStream& stream) {
    const std::string_view chunk(buffer_.data(), stream.Read(buffer_));
    if (chunk.empty()) return chunk;
    signature_.bytesRead += static_cast<uint32_t>(chunk.size());
    signature_.Rules().FeedRaw(chunk);
    parser_.Root().ProcessData(chunk);
    return chunk;
}

void MessageAnalysis::ReadHeader(IStream& stream) {
    stream.Seek(0);
    std::string text;
    while (!behindHeader_) {
        std::string_view chunk = FeedChunk(stream);
        if (chunk.empty()) break;
        if (const size_t bodyStart = parser_.BodyStart()) {
            behindHeader_ = chunk.substr(bodyStart);
            chunk = chunk.substr(0, bodyStart);
        }
        text += chunk.substr(0, kwb::KWBBaseMimeEvents::kMaxHeaderBytes - text.size());
    }
    signature_.headers.SetText(std::string_view(text).substr(0, kwb::FindBlankLine(text).value_or(text.size())));
}

// Only the end of the message shows whether they are enough to matter.
void MessageAnalysis::CollectSmallImages(IStream& stream) {
    signature_.imageState = parser_.GetImageState();
    const ImageQueryMode mode{signature_.Settings().GetImageQueryMode()};
    if (mode == ImageQueryMode::FirstQuery && signature_.imageState == ImageState::SmallGroup) {
        ProcessImages(stream, signature_);
    }
}

void MessageAnalysis::RunLinkRules() {
    RuleInstances& rules = signature_.Rules();
    const CMyURLScanner& scanner = collectors_.urls;
    for (const kwb::CNewUrlParser& url : scanner.Urls()) rules.FeedUrl(url.GetNormalizedUrl());
    for (const std::string& domain : scanner.EmailDomains()) rules.FeedEmailDomain(domain);
    rules.EndLinks(scanner.UrlKeys());
}

}  // namespace VORNSDK

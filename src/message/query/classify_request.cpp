#include "message/query/classify_request.hpp"

#include <algorithm>
#include <string>

#include "kwb/base/base64.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "message/signature/message_signature.hpp"
#include "message/signature/rule_instances.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

using enum FeatureKind;

constexpr FeatureKind kKindOrder[] = {Subject, Domain, ApxSubject, SenderIP, Url, From, SubjectBody, Image};

std::string MessageTypes(const CMessageSignature& signature) {
    std::string types = signature.IsEmptyMessage() ? "empty," : "";
    if (const auto& ndr = signature.ndr) {
        if (ndr->IsForged()) types += "ndr-invalid,";
        if (ndr->messageId) types += "ndr-msgid_" + *ndr->messageId + ',';
    }
    return types;
}

// The sender chooses both the name and the extension, so neither may break the line. The Center expects a blank for
// a missing name, but nothing for a missing extension.
template <class File>
void AppendFileLine(std::string& text, std::string_view label, const File& file, uint32_t size) {
    text += label;
    kwb::AppendEscaped(file.name, text);
    text += ',';
    if (!file.extension.empty()) kwb::AppendEscaped(file.extension, text);
    kwb::AppendFormat(text, ",%d\n", static_cast<int32_t>(size));
}

std::string Description(const CMessageSignature& signature) {
    std::string text;
    if (const auto& verdict = signature.Verdict()) {
        kwb::AppendFormat(text, "rng:%s,%d,%d,%d\n", verdict->name.c_str(), static_cast<int32_t>(verdict->flagBits),
                          static_cast<int32_t>(verdict->action), verdict->priority);
    }
    for (const CRuleMatch* match : signature.Rules().FetchedItems()) {
        text += "fetch:" + match->rule->name + ',' + kwb::Base64Encode(match->captured) + '\n';
    }
    if (const std::string types = MessageTypes(signature); !types.empty()) text += "msgtype:" + types + '\n';
    for (const CAttachmentInfo& attachment : signature.attachments) {
        AppendFileLine(text, "att:", attachment, attachment.size);
    }
    for (const auto& image : signature.images) AppendFileLine(text, "img:", image->Part(), image->BodyLength());
    if (const float score = signature.ruleResults.localScore; score != 0) {
        text += "score:" + kwb::FormatFixed(score, 2) + '\n';
    }
    return text;
}

void WriteValueSets(QVStream& stream, const CMessageSignature& signature) {
    const auto hasValues = [&](FeatureKind kind) { return !signature.Values(kind).empty(); };
    WriteItemCount(stream, std::ranges::count_if(kKindOrder, hasValues));
    for (const FeatureKind kind : kKindOrder) {
        if (hasValues(kind))
            signature.Settings().Categories().ForKind(kind).WriteValues(stream, signature.Values(kind));
    }
}

std::string AttachmentLine(uint32_t index, const CAttachment& attachment, bool hashName) {
    kwb::CEscapedTokenList name;
    name.AddString(hashName ? attachment.name.keyText : "");
    name.AddString(hashName ? "" : attachment.name.openText);
    kwb::CEscapedTokenList bodyValues;
    for (const COpenValue& value : attachment.bodyValues) bodyValues.AddString(value.openText);

    kwb::CEscapedTokenList line;
    line.AppendInt(index);
    // The Center expects the letter behind the size.
    line.AddString(kwb::FormatString("sz:%du\r\next:%s\r\ngrp:%d\r\n", static_cast<int32_t>(attachment.size),
                                     attachment.extension.c_str(), attachment.group));
    line.AddString(name.Text());
    line.AddString(attachment.fullChecksum.openText);
    line.AddString(bodyValues.Text());
    return line.Text();
}

std::string AttachmentBlock(const CMessageSignature& signature) {
    const bool hashNames = signature.Settings().Categories().attachment.hashed;
    std::string block;
    uint32_t index = 0;
    for (const CAttachment& attachment : signature.attachmentValues) {
        block += "att: " + AttachmentLine(index++, attachment, hashNames) + "\r\n";
    }
    return block;
}

}  // namespace

void CProtocolRequestOPClassifyMessage::Write(QVStream& stream) const {
    WriteLines16(stream, Description(signature_));
    WriteNetUInt16(stream, signature_.recipientCount);
    WriteNetByte(stream, static_cast<uint8_t>(kind_));
    WriteNetUInt32(stream, signature_.bytesRead);
    WriteValueSets(stream, signature_);
    WriteLines16(stream, AttachmentBlock(signature_));
    WriteString32(stream, signature_.ruleResults.Joined());
}

}  // namespace VORNSDK

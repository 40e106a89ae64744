#include "message/query/classify_reply.hpp"

#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_iterator.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

using enum FeatureKind;

constexpr FeatureKind kKindOrder[] = {Subject, SenderIP, Domain, From, SubjectBody, ApxSubject, Url, Image};

SpamClass ReadSpamClass(QVStream& stream) {
    const SpamClass spamClass{ReadNetByte(stream)};
    return spamClass <= SpamClass::Confirmed ? spamClass : SpamClass::Unknown;
}

OutbreakClass ReadOutbreakClass(QVStream& stream) {
    const OutbreakClass outbreakClass{ReadNetByte(stream)};
    return outbreakClass <= OutbreakClass::NonVirus ? outbreakClass : OutbreakClass::Unknown;
}

CCategoryResult ReadCategoryResult(QVStream& stream, const CFeatureTextSet& values) {
    // Only the low byte is the position.
    const auto index = static_cast<uint8_t>(ReadNetUInt16(stream));
    if (index >= values.size()) throw CGeneralError(kErrorCenterStatus, "Bad response value index");
    return {.value = &values[index],
            .flags = ReadNetUInt32(stream),
            .spamClass = ReadSpamClass(stream),
            .level = ReadNetByte(stream),
            .lifetime = ReadNetInt32(stream),
            .ttd = ReadNetInt32(stream),
            .name = ReadString16(stream),
            .vodFlags = ReadNetUInt32(stream),
            .vodClass = ReadOutbreakClass(stream),
            .vodLifetime = ReadNetInt32(stream)};
}

// "ttd,class,lifetime". Anything shorter changes nothing.
void ApplyResult(const std::string& text, COpenValue& value) {
    const kwb::CEscapedTokenList list(text);
    if (list.Count() < 3) return;
    auto field = list.begin();
    value.result = {.ttd = field++.GetUInt(), .outbreakClass = field++.GetInt(), .lifetime = field.GetInt()};
}

// "index,name result,checksum result,list of body results"
void ApplyAttachmentLine(const std::string& line, CCategoryAttachmentValues& attachments) {
    if (line.empty()) throw CGeneralError(kErrorCenterStatus, "ClassifyMessage return bad response ");
    const uint32_t index = kwb::CEscapedTokenIterator(line).GetUInt();
    if (index >= attachments.size()) throw CGeneralError(kErrorCenterStatus, "Bad response index");

    CAttachment& attachment = attachments[index];
    std::vector<std::string> fields = kwb::SplitEscapedList(line);
    fields.resize(4);
    ApplyResult(fields[1], attachment.name);
    ApplyResult(fields[2], attachment.fullChecksum);
    std::vector<std::string> bodyResults = kwb::SplitEscapedList(fields[3]);
    bodyResults.resize(attachment.bodyValues.size());
    for (size_t i = 0; i < bodyResults.size(); ++i) ApplyResult(bodyResults[i], attachment.bodyValues[i]);
}

}  // namespace

void CProtocolResponseClassifyMessage::ReadBody(QVStream& stream) {
    answer_.reference = ReadString16(stream);
    answer_.centerValue = ReadNetUInt32(stream);
    answer_.message = {.spamClass = SpamClass{ReadNetByte(stream)},
                       .vodLevel = LevelOf(ReadOutbreakClass(stream)),
                       .flags = ReadNetUInt32(stream),
                       .score = ReadNetInt32(stream)};
    ReadNetInt32(stream);  // reserved

    for (const FeatureKind kind : kKindOrder) {
        answer_.results[kind] =
            ReadList16(stream, [&](QVStream& in) { return ReadCategoryResult(in, signature_.Values(kind)); });
    }
    const std::string attachmentLines = ReadString16(stream);
    for (kwb::CHeaderIterator line(attachmentLines, kwb::BlockStart::AtFirstLine); !line.AtEnd(); ++line) {
        if (line.HasName("atr")) ApplyAttachmentLine(line.GetValue(), signature_.attachmentValues);
    }
}

VodLevel LevelOf(OutbreakClass outbreakClass) {
    switch (outbreakClass) {
        case OutbreakClass::Suspected:
            return VodLevel::High;
        case OutbreakClass::Virus:
            return VodLevel::Virus;
        case OutbreakClass::NonVirus:
            return VodLevel::NonVirus;
        default:
            return VodLevel::Unknown;
    }
}

}  // namespace VORNSDK

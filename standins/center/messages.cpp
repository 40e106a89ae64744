#include "standins/center/messages.hpp"

#include <nettle/md5.h>

#include <sstream>

namespace standin {
namespace {

using enum Feature;

// In the order of a reply.
constexpr std::pair<Feature, const char*> kFeatures[] = {
    {Subject, "subject"},
    {SenderIp, "senderIp"},
    {Domain, "domain"},
    {From, "from"},
    {SubjectBody, "subjectBody"},
    {ApproximateSubject, "approximateSubject"},
    {Url, "url"},
    {Image, "image"},
};

}  // namespace

MessageQuestion ReadMessageQuestion(Call& call) {
    MessageQuestion question;
    auto& fields = call.request.fields;
    fields["description"] = call.in.Text16();
    fields["recipients"] = std::to_string(call.in.U16());
    fields["query"] = std::to_string(call.in.U8());
    fields["size"] = std::to_string(call.in.U32());
    for (uint16_t sets = call.in.U16(); sets > 0; --sets) {
        std::vector<EncodedText>& values = question.values[Feature{call.in.U8()}];
        for (uint16_t left = call.in.U16(); left > 0; --left) values.push_back(call.in.Encoded());
    }
    fields["attachments"] = question.attachments = call.in.Text16();
    fields["rules"] = call.in.Text32();

    for (const auto& [kind, field] : kFeatures) {
        for (const EncodedText& value : question.values[kind]) fields[field] += value.text + '\n';
    }
    return question;
}

std::string ValueHash(const std::string& text) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    std::string digest(MD5_DIGEST_SIZE, '\0');
    md5_digest(&context, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
    return Base64(digest);
}

Messages::Messages(Center& center) : center_(center) {
    center.Handle(Op::ClassifyMessage, [this](Call& call) { Classify(call); });
}

void Messages::Set(Feature kind, const std::string& text, Verdict verdict) {
    const auto lock = center_.Lock();
    // An image value is a hash already.
    byHash_[{kind, kind == Image ? text : ValueHash(text)}] = std::move(verdict);
}

void Messages::SetAttachment(const std::string& content, Verdict verdict) {
    const auto lock = center_.Lock();
    byChecksum_[ValueHash(content)] = std::move(verdict);
}

void Messages::SetOpinion(Opinion opinion) {
    const auto lock = center_.Lock();
    opinion_ = std::move(opinion);
}

void Messages::Classify(Call& call) const {
    MessageQuestion question = ReadMessageQuestion(call);
    call.out.Text16(opinion_.reference).U32(opinion_.centerValue).U8(opinion_.spamClass).U8(opinion_.outbreakClass);
    call.out.U32(opinion_.flags).U32(opinion_.score).U32(0);
    for (const auto& [kind, field] : kFeatures) AnswerValues(kind, question.values[kind], call.out);
    call.out.Text16(AnswerAttachments(question.attachments));
}

void Messages::AnswerValues(Feature kind, const std::vector<EncodedText>& values, Writer& out) const {
    Writer records;
    size_t count = 0;
    for (size_t index = 0; index < values.size(); ++index) {
        const EncodedText& value = values[index];
        const auto known = byHash_.find({kind, value.hashed ? value.text : ValueHash(value.text)});
        if (known == byHash_.end()) continue;
        const Verdict& verdict = known->second;
        records.U16(index).U32(verdict.flags).U8(verdict.spamClass).U8(verdict.level).U32(verdict.lifetime);
        records.U32(verdict.ttd).Text16(verdict.name);
        records.U32(verdict.outbreakFlags).U8(verdict.outbreakClass).U32(verdict.lifetime);
        ++count;
    }
    out.U16(count).Raw(records.Bytes());
}

// The request has a line for each attachment, with the checksum between two commas.
std::string Messages::AnswerAttachments(const std::string& lines) const {
    std::istringstream in(lines);
    std::ostringstream out;
    std::string line;
    for (int index = 0; std::getline(in, line); ++index) {
        for (const auto& [checksum, verdict] : byChecksum_) {
            if (line.find(',' + checksum + ',') == std::string::npos) continue;
            out << "atr: " << index << ", ," << verdict.outbreakFlags << "\\," << int{verdict.outbreakClass} << "\\,"
                << verdict.lifetime << ", \r\n";
        }
    }
    return out.str();
}

}  // namespace standin

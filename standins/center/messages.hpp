#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standins/center/center.hpp"

namespace standin {

enum class Feature : uint8_t { Subject = 1, SenderIp, Image, Url, Domain, From, SubjectBody, ApproximateSubject };

// What a request says about a message.
struct MessageQuestion {
    std::map<Feature, std::vector<EncodedText>> values;
    std::string attachments;
};

// Logged fields: "description", "recipients", "query", "size", "attachments", "rules", and for each kind of value that
// was sent its values, a line each: "subject", "senderIp", "image", "url", "domain", "from", "subjectBody" and
// "approximateSubject".
MessageQuestion ReadMessageQuestion(Call& call);

// The base64 of a text's MD5, by which the Center and the caches know a value.
std::string ValueHash(const std::string& text);

// ClassifyMessage. It knows the values that it is told about, whether they come open or hashed.
class Messages {
public:
    static constexpr char kReference[] = "standin-ref";

    struct Verdict {
        uint8_t spamClass = 1;
        uint8_t level = 0;
        uint32_t flags = 0;
        uint32_t ttd = 0;
        uint32_t lifetime = 3600;
        std::string name{};
        uint8_t outbreakClass = 0;
        uint32_t outbreakFlags = 0;
    };

    // The part of every answer that is about the message as a whole. The defaults have no opinion.
    struct Opinion {
        std::string reference = kReference;
        uint32_t centerValue = 0;
        uint8_t spamClass = 1;
        uint8_t outbreakClass = 0;
        uint32_t flags = 0;
        uint32_t score = 0;
    };

    explicit Messages(Center& center);

    // `text` is the value as the engine derives it: most are in lower case.
    void Set(Feature kind, const std::string& text, Verdict verdict);
    // Only the outbreak class, its flags and the lifetime count for an attachment.
    void SetAttachment(const std::string& content, Verdict verdict);
    void SetOpinion(Opinion opinion);

private:
    void Classify(Call& call) const;
    void AnswerValues(Feature kind, const std::vector<EncodedText>& values, Writer& out) const;
    std::string AnswerAttachments(const std::string& lines) const;

    Center& center_;
    std::map<std::pair<Feature, std::string>, Verdict> byHash_;
    std::map<std::string, Verdict> byChecksum_;
    Opinion opinion_;
};

}  // namespace standin

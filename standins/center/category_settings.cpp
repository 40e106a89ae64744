/*
 * Writes the settings as one run of bytes without names or tags. The order of the calls is
 * therefore the format, and moving one shifts everything behind it for the reader. Lists are
 * preceded by a 16-bit count.
 */
#include "standins/center/category_settings.hpp"

namespace standin {
namespace {

void WriteInterpolations(Writer& out, const CategorySettings::Interpolations& list) {
    out.U16(list.size());
    for (const auto& [kind, parameters] : list) {
        out.U8(kind).U16(parameters.size());
        for (const std::string& parameter : parameters) out.Text16(parameter);
    }
}

void WriteSubjectBody(Writer& out, const CategorySettings& settings) {
    // One byte for each character value, 1 where the character is sampled: 'A' sets byte 65. The
    // table goes out without a length, so its size must stay 256.
    std::string table(256, '\0');
    // The cast keeps a character above 127 from becoming a negative index where char is signed.
    for (const char c : settings.sampledCharacters) table[static_cast<uint8_t>(c)] = 1;
    out.Raw(table).U8(static_cast<uint8_t>(settings.subjectBodySeparator)).U16(settings.subjectBody.size());
    for (const SubjectBodyRecord& record : settings.subjectBody) {
        out.Text16(record.name).U32(record.subjectStart).U32(record.subjectMinLength).U32(record.subjectCount);
        out.U16(record.bodyPositions.size());
        for (const uint32_t position : record.bodyPositions) out.U32(position);
        out.U32(record.bodyMinLength);
    }
}

}  // namespace

void CategorySettings::Write(Writer& out) const {
    for (const Interpolations* list : {&subject, &senderIp, &domain, &from}) WriteInterpolations(out, *list);
    WriteSubjectBody(out, *this);
    WriteInterpolations(out, approximateSubject);
    WriteInterpolations(out, url);
    out.U16(maxUrlValues).U16(texts.size());
    for (const std::string& text : texts) out.Encoded({text});
}

}  // namespace standin

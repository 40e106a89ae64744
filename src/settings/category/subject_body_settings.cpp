#include "settings/category/subject_body_settings.hpp"

#include <algorithm>

#include "kwb/base/wide.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

namespace {

CSubjectBodyRecord ReadRecord(QVStream& stream) {
    CSubjectBodyRecord record;
    record.name = ReadString16(stream);
    record.start = ReadNetInt32(stream);
    record.minLength = ReadNetInt32(stream);
    record.count = ReadNetInt32(stream);
    record.values = ReadList16(stream, ReadNetInt32);
    record.minTextLength = ReadNetInt32(stream);
    return record;
}

void WriteRecord(QVStream& stream, const CSubjectBodyRecord& record) {
    WriteString16(stream, record.name);
    WriteNetInt32(stream, record.start);
    WriteNetInt32(stream, record.minLength);
    WriteNetInt32(stream, record.count);
    WriteList16(stream, record.values, WriteNetInt32);
    WriteNetInt32(stream, record.minTextLength);
}

std::vector<SamplePosition> MergePositions(const std::vector<CSubjectBodyRecord>& records) {
    std::vector<SamplePosition> positions;
    for (uint32_t index = 0; index < records.size(); ++index) {
        for (const int32_t value : records[index].values) positions.push_back({static_cast<uint32_t>(value), index});
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

// For a record whose start is not negative. The Center's count is unsigned: a "negative" one takes the rest.
std::u16string_view PieceOf(std::u16string_view subject, const CSubjectBodyRecord& record) {
    const size_t start = std::min(static_cast<size_t>(record.start), subject.size());
    return subject.substr(start, static_cast<uint32_t>(record.count));
}

}  // namespace

CSubjectBodySettings::CSubjectBodySettings(uint32_t hashMask) : CCategorySettings(FeatureKind::SubjectBody, hashMask) {}

void CSubjectBodySettings::Read(QVStream& stream) {
    ReadRawBytes(stream, charTable_.size()).copy(charTable_.data(), charTable_.size());
    separator_ = static_cast<char>(ReadNetByte(stream));
    records_ = ReadList16(stream, ReadRecord);
    samplePositions_ = MergePositions(records_);
}

void CSubjectBodySettings::Write(QVStream& stream) const {
    WriteRawBytes(stream, {charTable_.data(), charTable_.size()});
    WriteNetByte(stream, static_cast<uint8_t>(separator_));
    WriteList16(stream, records_, WriteRecord);
}

void CSubjectBodySettings::ComposeValues(std::u16string_view subject, std::span<const std::string> samples,
                                         CFeatureTextSet& values) const {
    for (size_t index = 0; index < records_.size(); ++index) {
        const CSubjectBodyRecord& record = records_[index];
        const std::string_view sample = index < samples.size() ? std::string_view(samples[index]) : "";
        // A start before the subject would index outside it: such a record adds nothing.
        if (record.start < 0 || std::ssize(sample) < record.minTextLength) continue;
        const std::u16string_view piece = PieceOf(subject, record);
        if (std::ssize(piece) < record.minLength) continue;
        values.Add(CFeatureText((record.name + separator_ + kwb::WideToUtf8(piece) + separator_).append(sample)));
    }
}

}  // namespace VORNSDK

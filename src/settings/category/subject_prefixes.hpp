#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wire/stream.hpp"

namespace VORNSDK {

// The beginnings, in Latin-1, by which the subject of a non-delivery report is known.
class CSubjectPrefixes final : public IReadableObject, public IWriteableObject {
public:
    void Read(QVStream& stream) override;
    void Write(QVStream& stream) const override;

    // The length of the longest prefix that the subject begins with, in any ASCII case; 0 when there is none.
    size_t Match(std::u16string_view subject) const;

private:
    std::vector<std::string> prefixes_;
};

}  // namespace VORNSDK

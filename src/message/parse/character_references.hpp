#pragma once

#include <cstdint>
#include <string_view>

namespace kwb {
class CUrlExtractor;
}

namespace VORNSDK {

// Resolves the numeric character references of HTML, behind which links like to hide, on the text's way to a link
// extractor. A reference may span pieces, and gives one byte: its value modulo 256.
class CharacterReferenceDecoder {
public:
    void Decode(std::string_view text, kwb::CUrlExtractor& out);

private:
    enum class State { Plain, AfterAmpersand, AfterHash, Decimal, Hexadecimal };

    // False when `c` is not used up, and has to be looked at again in the new state.
    bool Continue(char c, kwb::CUrlExtractor& out);
    bool ContinueNumber(char c, int base, kwb::CUrlExtractor& out);

    State state_ = State::Plain;
    uint8_t value_ = 0;
};

}  // namespace VORNSDK

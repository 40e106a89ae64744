#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kwb {

// A program is the marker byte followed by nodes. A node is its opcode, the 16-bit little-endian distance to the next
// node (0 for none; backwards for Back), and for Exactly, AnyOf and AnyBut a list of characters that ends in NUL.
enum class RegOpcode : uint8_t {
    End = 0,
    Bol = 1,
    Eol = 2,
    Any = 3,
    AnyOf = 4,
    AnyBut = 5,
    Branch = 6,  // the nodes that follow, or else the next branch
    Back = 7,
    Exactly = 8,
    Nothing = 9,
    Star = 10,  // these two repeat the one-character node that follows
    Plus = 11,
    WordA = 12,
    WordZ = 13,
    Open = 20,  // these two plus the group's number, 1 to 9
    Close = 30,
};

// The errors that compiling raises. The other codes up to 25 are kept for a matcher.
enum class RegError : int32_t {
    NullPattern = 10,
    TooBig = 11,
    TooManyGroups = 12,
    UnterminatedGroup = 13,
    UnmatchedParenthesis = 14,
    EmptyOperand = 16,
    NestedClosure = 17,
    InvalidRange = 18,
    UnmatchedBracket = 19,
    ClosureFollowsNothing = 21,
    TrailingBackslash = 22,
};

const char* RegErrorMessage(int32_t code);

// Compiles a small regular-expression language into a byte program. It has no matcher: rules are matched by PCRE2.
class CRegExp {
public:
    static constexpr char kMarker = '\x9c';
    static constexpr size_t kMaxProgramSize = 32766;

    // Throws KWBAppExcep with a RegError as its code, and then holds no program. Ignoring case does not reach into
    // bracket expressions, and cannot be combined with escaped letters.
    void Compile(const char* pattern, bool ignoreCase = false);

    const std::string& Program() const { return program_; }

    // Hints for a matcher, known only for a pattern without top-level alternatives.
    char FirstCharacter() const { return firstCharacter_; }  // NUL when unknown
    bool IsAnchored() const { return anchored_; }
    std::string_view Must() const { return must_; }  // a literal that every match holds

private:
    void FindHints(bool startsWithClosure);

    std::string program_;
    char firstCharacter_ = '\0';
    bool anchored_ = false;
    std::string must_;
};

}  // namespace kwb

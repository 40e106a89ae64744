#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/string_map.hpp"

namespace kwb {

// The boundaries of the multiparts of one message that read their parts, so that a level can tell whether lines that
// begin with two dashes may end a part at any level. The levels below it then take the lines on its word, as long as
// no multipart has opened since it looked.
//
// What a look found is told by a code: the version at which it looked, which grows whenever a boundary opens, and
// either that no line may delimit a part or that lines of one boundary alone may. Only the levels of that boundary
// then search the lines; the others take them on the look's word, so that a delimiter far down a nest costs the levels
// above it no search of their own. 0 is no look.
class OpenBoundaries {
public:
    void Open(std::string_view boundary);
    void Close(std::string_view boundary);
    // How many multiparts read their parts now. They nest, so those open inside one are the ones opened after it.
    size_t OpenCount() const { return open_; }

    // The code of a look at lines that follow line feeds: 0 where lines of more than one boundary may delimit parts.
    uint64_t LookAt(std::string_view lines);
    // The code of a look that found that no line may delimit a part.
    uint64_t FoundNothing() const { return version_ << kSlotBits; }
    // The code of a look at the text of one line that begins with two dashes: 0 where it may delimit parts of two
    // boundaries.
    uint64_t LookAtLine(std::string_view lineText);
    // Whether one code vouches for what two looks vouched for, each of lines that follow the others; and that code. No
    // look at all (0) stands for lines without two dashes.
    static bool Joinable(uint64_t code, uint64_t other) {
        if (code == 0 || other == 0 || code >> kSlotBits != other >> kSlotBits) return true;
        const uint64_t slot = code & kMostSlots, otherSlot = other & kMostSlots;
        return slot == 0 || otherSlot == 0 || slot == otherSlot;
    }
    // A look of an earlier version vouches for nothing that a level may trust, as a boundary has opened since.
    static uint64_t Joined(uint64_t code, uint64_t other) {
        if (code == 0 || other == 0) return code | other;
        if (code >> kSlotBits != other >> kSlotBits) return std::min(code, other) & ~uint64_t{kMostSlots};
        return std::max(code, other);
    }
    // Whether a level of `boundary` may take lines on the word of the look of `code`.
    bool Trusts(uint64_t code, std::string_view boundary) const;
    // Whether no multipart has opened since the look of `code`.
    bool IsCurrent(uint64_t code) const { return code != 0 && code >> kSlotBits == version_; }

    // Whether the text of a line, without its line end, that begins with two dashes may be one.
    bool MayDelimit(std::string_view lineText) const { return KeysDelimitedBy(lineText).count > 0; }

    // Of the lines that looks have gone through, to show that the depth of a nest does not multiply them.
    uint64_t BytesLookedAt() const { return bytesLookedAt_; }

private:
    static constexpr int kSlotBits = 8;
    static constexpr size_t kMostSlots = (size_t{1} << kSlotBits) - 1;

    // The keys of open boundaries that a line may delimit a part of, as hashes: a line such as "--a--" may close a
    // part of "a" and delimit one of "a--".
    struct Keys {
        uint64_t hashes[2];
        int count = 0;
    };
    Keys KeysDelimitedBy(std::string_view lineText) const;
    Keys LookUpKeys(std::string_view lineText) const;
    bool IsOpen(std::string_view key) const;
    static uint64_t HashOf(std::string_view key);
    static bool AddKeys(const Keys& keys, uint64_t& only);
    uint64_t CodeOf(uint64_t onlyKey);
    bool TwoKeysAgain(std::string_view lines) const;
    bool KeyAgain(std::string_view lines) const;
    static const char* LineAt(uintptr_t where, std::string_view lines);
    static const char* LineEnd(const char* text, const char* end);
    static std::string_view LineText(const char* text, const char* lineEnd, const char* end);

    // By the boundary without its trailing blanks, which a delimiter line may add as well: so "x" and "x " share one.
    CStaticHashMap<uint32_t> counts_;
    CStaticHashMap<uint32_t> exactCounts_;  // by the boundary as it is, for the blanks before closing dashes
    size_t longest_ = 0;
    size_t open_ = 0;
    uint64_t version_ = 0;
    std::vector<uint64_t> slots_;  // the keys that looks found lines of at this version, by their codes
    // Where the last look found lines of two keys, if the bytes are still there. The levels between the one that looked
    // and the levels that those lines end get them in their pieces too, mostly far behind many lines that delimit
    // nothing, so they are looked at first.
    uintptr_t lastTwoKeys_[2] = {};
    uintptr_t lastOfOneKey_ = 0;  // where the last look found the first line of the one key it found
    uint64_t bytesLookedAt_ = 0;
    // The keys of the last short line asked about, until a boundary opens or closes: the levels of a nest ask about the
    // same line one after another, and a multipart of many parts about the same delimiter.
    mutable std::string lastLineText_;
    mutable Keys lastKeys_;
    mutable bool lastKeysValid_ = false;
};

}  // namespace kwb

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kwb {

// Where the lines that begin with two dashes lie in a chunk that a walk's root reads, by the boundary whose part each
// may end, so that the levels of a nest need not each search the same bytes for a delimiter of their own. A message
// attached deep inside others comes as large runs, and every one of its levels reads nearly all of each: each level
// would search the whole run for its closing delimiter, which lies at its end, and the depth would multiply the cost.
// Found once, the lines of one boundary are looked up from then on.
//
// The index answers only for bytes inside the chunk that it covers, which must stay as they are meanwhile. It is made
// at the first search of the chunk that is long enough, and costs about what that search would.
class DashLineIndex {
public:
    // Searches shorter than this are left to the level, which finds its delimiter near or soon knows there is none.
    static constexpr size_t kMinIndexedBytes = 2048;

    // Covers `chunk` from now until the cover goes, and then what was covered before.
    class Cover {
    public:
        Cover(DashLineIndex& index, std::string_view chunk);
        ~Cover();
        Cover(const Cover&) = delete;
        Cover& operator=(const Cover&) = delete;

    private:
        DashLineIndex& index_;
        std::string_view outside_;
    };

    // Whether the index answers a search of `text` for delimiter lines, which it is made for at the first.
    bool Answers(std::string_view text);
    // Whether the index is made, and answers a search of `text`.
    bool Indexes(std::string_view text) const { return built_ && text.size() >= kMinIndexedBytes && Covers(text); }

    struct Found {
        // The first LF in the text followed by two dashes and the boundary, whose line may end a part of it; or none.
        const char* lineStart = nullptr;
        // Whether a LF followed by two dashes lies in the text before it (or anywhere, if there is none).
        bool dashLineBefore = false;
    };
    // For a text that the index answers for. A line that begins with the boundary but may end no part of it, such as
    // "--a1" for "a", is passed over: a level would read it as text.
    Found Find(std::string_view text, std::string_view boundary);

    // Of the chunks that indexes were made for on this thread, to show that a nest's depth does not multiply them.
    static uint64_t BytesIndexed();

private:
    struct Line {
        uint32_t key;     // of a boundary whose part the line may end
        uint32_t offset;  // of the LF before it, in the chunk
        bool operator<(const Line& other) const { return key != other.key ? key < other.key : offset < other.offset; }
    };

    void Reset(std::string_view chunk);
    bool Covers(std::string_view text) const;
    void Build();
    void AddLine(uint32_t offset, std::string_view text);
    static uint32_t KeyOf(std::string_view boundary);
    const char* FirstOfKey(std::string_view text, std::string_view boundary) const;
    bool DashLineBefore(std::string_view text, const char* end) const;

    std::string_view chunk_;
    bool built_ = false;
    std::vector<Line> lines_;               // sorted by key and offset
    std::vector<uint32_t> dashLines_;       // of every LF followed by two dashes, in order
    uint32_t unfinishedLine_ = UINT32_MAX;  // the LF of a last line that the chunk does not end, whose text is unknown
};

}  // namespace kwb

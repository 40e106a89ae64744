/*
 * Searches text for sets of patterns, one pattern to a line, and compares the matches with worked
 * tables, with a brute-force search and with the same text fed in pieces. A set is built in a
 * CFgrepCompiler, and the searchers made from it report through OnMatch, which two small
 * subclasses override to collect the matches. One test drives FgrepAutomaton directly to vary the
 * size of its table. The last tests put limits on memory and on the number of states.
 */
#include "kwb/text/fgrep.hpp"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "kwb/base/ascii.hpp"
#include "kwb/text/fgrep_automaton.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/trace_reader.hpp"

namespace kwb {
namespace {

// Pattern index, length and offset.
using Matches = std::vector<std::tuple<uint32_t, size_t, size_t>>;

// Gives the matches of a stream as offsets in the whole text, so that they compare with a search of it in one piece.
struct StreamRecorder : CFgrepStream {
    using CFgrepStream::CFgrepStream;
    // The count grows only after Search returns, because OnMatch runs during the search and needs
    // the number of bytes in the earlier pieces.
    void Feed(std::string_view piece) {
        Search(piece);
        fed += piece.size();
    }
    // The reported end counts from the start of the current piece. With pieces of 4, the first
    // "cd" of the stream test ends at 2 in the second piece, which gives 4 + 2 = 6.
    void OnMatch(uint32_t index, size_t end) override { ends.emplace_back(index, fed + end); }

    size_t fed = 0;
    std::vector<std::pair<uint32_t, size_t>> ends;
};

struct Recorder : CFgrep {
    using CFgrep::CFgrep;
    void OnMatch(uint32_t index, size_t length, size_t offset) override { matches.emplace_back(index, length, offset); }

    Matches matches;
};

// Serves as the reference for the automaton: for each end position it tries all patterns and keeps
// at most one match, the longest.
Matches BruteForce(const std::vector<std::string_view>& patterns, std::string_view text) {
    Matches matches;
    for (size_t end = 1; end <= text.size(); ++end) {
        uint32_t best = 0;
        size_t length = 0;
        for (uint32_t i = 0; i < patterns.size(); ++i) {
            // Skipping equal lengths makes the lowest index win among duplicates. It also rules
            // out empty patterns, since length starts at 0.
            if (patterns[i].size() <= length || !EndsWithNoCase(text.substr(0, end), patterns[i])) continue;
            best = i;
            length = patterns[i].size();
        }
        if (length > 0) matches.emplace_back(best, length, end - length);
    }
    return matches;
}

TEST(Fgrep, ReportsTheLongestLineThatEndsAtEachPosition) {
    // Where "abc" and "bc" end together, only "abc" is reported. Of two lines that differ in case
    // the first one wins, a carriage return belongs to its pattern, and case is folded for ASCII
    // letters alone, so C9 does not match E9. An empty line between patterns leaves a set that
    // finds nothing.
    const struct {
        const char* patterns;
        const char* text;
        Matches matches;
    } cases[] = {
        {"abc\nbc\n", "xxabcxxbc", {{0, 3, 2}, {1, 2, 7}}},
        {"ab\nCD", "ABcd", {{0, 2, 0}, {1, 2, 2}}},
        {"x\nab\nAB", "ab", {{1, 2, 0}}},
        {"x\r\ny", "x y x\r", {{1, 1, 2}, {0, 2, 4}}},
        {"\xC9", "\xE9\xC9", {{0, 1, 1}}},
        {"abc", "ab", {}},
        {"a\n\nb", "ab", {}},
        {"", "ab", {}},
    };
    for (const auto& c : cases) {
        CFgrepCompiler compiler;
        Recorder recorder(compiler);
        // The recorder is made and used before the set is compiled, then used again after it, so a
        // searcher has to follow the compiler's present set.
        EXPECT_FALSE(recorder.Search(c.text));
        compiler.Compile(c.patterns);
        EXPECT_EQ(recorder.Search(c.text), !c.matches.empty()) << c.patterns;
        EXPECT_EQ(recorder.matches, c.matches) << c.patterns;
        EXPECT_EQ(compiler.Contains(c.text), !c.matches.empty()) << c.patterns;
    }
}

TEST(Fgrep, ACopyIsRecompiledWithoutChangingTheOriginal) {
    CFgrepCompiler original;
    original.AddPattern("one");
    original.CompileOwnText();
    CFgrepCompiler copy = original;
    // The copy has to carry the text of "one" as well as its compiled form, or compiling again
    // would leave it with "three" alone.
    copy.AddPattern("three");
    copy.CompileOwnText();

    EXPECT_TRUE(copy.Contains("one") && copy.Contains("three"));
    EXPECT_EQ(copy.Longest(), 5u);
    EXPECT_FALSE(original.Contains("three"));
}

TEST(Fgrep, AStreamFindsWhatTheWholeTextHoldsHoweverItIsCut) {
    CFgrepCompiler compiler;
    compiler.Compile("abcdef\ncd\nf");
    const std::string text = "xxabcdefxcdabcdef";
    // "f" ends at 8 and 17 too, but the longer "abcdef" hides it there, so index 2 does not
    // appear.
    const std::vector<std::pair<uint32_t, size_t>> expected = {{1, 6}, {0, 8}, {1, 11}, {1, 15}, {0, 17}};
    // Pieces of one byte spread "abcdef" over six calls, and the last size passes the text uncut.
    for (size_t piece = 1; piece <= text.size(); ++piece) {
        StreamRecorder stream(compiler);
        for (size_t at = 0; at < text.size(); at += piece) stream.Feed(std::string_view(text).substr(at, piece));
        EXPECT_EQ(stream.ends, expected) << "pieces of " << piece;
    }
}

TEST(Fgrep, AgreesWithBruteForceWhateverTheSizeOfItsTable) {
    // The fixed seed repeats the same rounds in each run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 random(1);
    const auto randomText = [&](size_t length) {
        // The explicit length keeps the zero byte and what follows it, where a plain C string
        // would end. Both cases of "a" exercise the case folding.
        constexpr std::string_view kAlphabet("aAb\0\xFF", 5);
        std::string text;
        while (text.size() < length) text += kAlphabet[random() % kAlphabet.size()];
        return text;
    };

    for (int round = 0; round < 200; ++round) {
        const std::string text = randomText(round % 50 == 0 ? 8195 : random() % 400);
        std::vector<std::string> owned(1 + random() % 20);
        for (std::string& pattern : owned) pattern = randomText(1 + random() % 7);
        // This pattern of 270 bytes ends exactly at the end of the text, far longer than the
        // random ones of 1 to 7 bytes.
        if (text.size() > 300) owned.push_back(text.substr(text.size() - 270));
        // The views point into the strings of `owned`, so they are taken after the last push_back,
        // which may move those strings.
        const std::vector<std::string_view> patterns(owned.begin(), owned.end());
        const Matches expected = BruteForce(patterns, text);

        // The table size must not change which matches are found, not even at 0 entries.
        for (const size_t tableEntries : {0, 40, 100'000}) {
            const FgrepAutomaton automaton(patterns, tableEntries);
            Matches found;
            automaton.Search(text, [&](auto... match) { found.emplace_back(match...); });
            ASSERT_EQ(found, expected) << "round " << round << ", " << tableEntries << " entries";
        }
    }
}

// Long patterns that share little but their first letters are the worst shape: nearly every byte is a state of its own.
TEST(Fgrep, ASetCostsAboutThirteenBytesForEachByteOfItsPatternsWhileItIsBuiltAndAfter) {
    SKIP_WHERE_FREED_MEMORY_IS_KEPT();
    constexpr size_t kMegabytes = 8;
    constexpr double kMostPerByte = 16;
    std::mt19937 random(7);
    std::string patterns;
    while (patterns.size() < (kMegabytes << 20)) {
        for (int i = 0; i < 63; ++i) patterns += static_cast<char>('a' + random() % 26);
        patterns += '\n';
    }

    // The peak is reset once the pattern text is complete, so that the memory used while growing
    // that string does not count. The limit is then 16 * 8 = 128 MiB above the baseline.
    test::ResetResidentPeak();
    const double before = test::ResidentMegabytes();
    CFgrepCompiler compiler;
    compiler.Compile(patterns);
    EXPECT_LT(test::PeakResidentMegabytes() - before, kMostPerByte * kMegabytes);
    // Each line takes 63 letters and a line end, so offset 64 is the start of the second pattern.
    EXPECT_TRUE(compiler.Contains(patterns.substr(64, 63)));
}

// Patterns that share no beginning need a state for each of their bytes, and one for the root.
TEST(Fgrep, ASetThatNeedsMoreStatesThanTheBudgetIsRefusedWithATrace) {
    SKIP_WHERE_MEMORY_IS_SHADOWED();
    test::TraceReader trace;
    const struct {
        size_t states;
        bool kept;
    } cases[] = {{FgrepAutomaton::kMaxStates, true}, {FgrepAutomaton::kMaxStates + 1, false}};
    for (const auto& c : cases) {
        // The root takes one state and "short" five, so this length brings the total to exactly
        // c.states: 16777210 letters for the limit of 16777216.
        const std::string pattern(c.states - 1 - 5, 'q');
        CFgrepCompiler compiler;
        compiler.Compile("short\n" + pattern + "\n");
        // Refusal covers the whole set, so even the short pattern is no longer found.
        EXPECT_EQ(compiler.Contains("a short text"), c.kept) << c.states;
        EXPECT_EQ(compiler.Contains(pattern), c.kept) << c.states;
    }
    EXPECT_TRUE(
        trace.WaitFor("CFgrepCompiler::Compile() - 2 patterns need 16777217 states, more than 16777216: the "
                      "set is refused"));
}

}  // namespace
}  // namespace kwb

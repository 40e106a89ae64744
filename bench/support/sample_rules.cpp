/*
 * Builds rule texts for the benchmarks out of random pieces of the corpus. PickLiterals supplies
 * the pieces; FixedRecords and ExpressionLines wrap them in the syntax of a record or an
 * expression. CompoundRecords takes no text and refers to the fixed records by number.
 */
#include "bench/support/sample_rules.hpp"

#include <algorithm>
#include <random>

#include "bench/support/corpus.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/format.hpp"

namespace bench {

std::vector<std::string> PickLiterals(size_t count) {
    // The count is the seed, so the same count over the same corpus gives the same pieces.
    std::minstd_rand random(count);
    std::vector<std::string> literals;
    while (literals.size() < count) {
        const std::string& message = Corpus()[random() % Corpus().size()];
        // Asks for 8 to 16 bytes. A start near or at the message's end gives fewer, and the size
        // check below then drops the piece.
        std::string piece = message.substr(random() % (message.size() + 1), 8 + random() % 9);
        if (piece.size() < 8 || !std::ranges::all_of(piece, [](char c) { return kwb::IsLower(c) || c == ' '; }))
            continue;
        // Pieces 0, 50, 100 and so on stay as found. The others end in '~', which no accepted
        // piece contains.
        if (literals.size() % 50 != 0) piece.back() = '~';
        literals.push_back(piece);
    }
    return literals;
}

std::vector<std::string> FixedRecords() {
    std::vector<std::string> records = PickLiterals(5000);
    for (size_t n = 0; n < records.size(); ++n) records[n] += ",F" + std::to_string(n) + ",1,0,0,1";
    return records;
}

std::vector<std::string> CompoundRecords() {
    std::vector<std::string> records;
    for (int n = 0; n < 200; ++n) {
        // For n = 3 this gives "(F75 && (S3 || !F4)),C3,4,0,0,1". The highest number is F4975,
        // within the 5,000 fixed records.
        records.push_back(kwb::FormatString("(F%d && (S%d || !F%d)),C%d,4,0,0,1", n * 25, n, n + 1, n));
    }
    return records;
}

std::vector<std::string> ExpressionLines() {
    constexpr std::pair<const char*, const char*> kShapes[] = {{"(?i)\\b", "\\b"},
                                                               {"", "\\s+(?:now|today|here)"},
                                                               {"(?i)(?:free|cheap|best) ", ".{0,30}!"},
                                                               {"\\$\\d[\\d,.]* ", ""},
                                                               {"(?i)https?://[^/ ]+/", ""}};
    std::vector<std::string> lines = PickLiterals(100);
    for (size_t n = 0; n < lines.size(); ++n) {
        const auto& [before, after] = kShapes[n % std::size(kShapes)];
        lines[n] = "body E" + std::to_string(n) + ' ' + before + lines[n] + after;
    }
    return lines;
}

}  // namespace bench

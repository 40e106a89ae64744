#pragma once

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// For showing that a streaming parser does not care where its input is cut.
namespace test {

using Chunks = std::vector<std::string_view>;

// `count` picks from `pieces`, joined.
inline std::string RandomText(std::mt19937& random, std::initializer_list<std::string_view> pieces, size_t count) {
    std::string text;
    while (count-- > 0) text += pieces.begin()[random() % pieces.size()];
    return text;
}

// Every cut in two, then single bytes, then a few cuts into random lengths, some of them zero.
inline std::vector<Chunks> Chunkings(std::string_view text) {
    std::vector<Chunks> chunkings;
    for (size_t cut = 0; cut <= text.size(); ++cut) chunkings.push_back({text.substr(0, cut), text.substr(cut)});
    std::mt19937 random(text.size());
    for (const size_t longest : {1, 2, 3, 7, 40}) {
        Chunks& chunks = chunkings.emplace_back();
        for (size_t at = 0; at < text.size(); at += chunks.back().size()) {
            chunks.push_back(text.substr(at, random() % (longest + 1)));
        }
    }
    return chunkings;
}

}  // namespace test

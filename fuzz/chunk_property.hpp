#pragma once

#include <cstdlib>
#include <string_view>
#include <vector>

// Aborts unless `parse(input, chunkSize)` gives the same for one chunk as for small ones.
template <class Parse>
void RequireChunkIndependence(std::string_view input, Parse parse) {
    const size_t smallSize = 1 + input.size() % 23;
    if (parse(input, input.size()) != parse(input, smallSize)) std::abort();
}

// Each chunk is a copy that dies after the call, so that the sanitizer sees reads beyond it and views that are kept.
template <class Take>
void FeedChunks(std::string_view input, size_t chunkSize, Take take) {
    for (size_t at = 0; at < input.size(); at += chunkSize) {
        const std::string_view chunk = input.substr(at, chunkSize);
        const std::vector<char> copy(chunk.begin(), chunk.end());
        take(std::string_view(copy.data(), copy.size()));
    }
}

/*
 * Loads the sample messages into memory once and hands out the same copy from then on. The first
 * call of Corpus() lists the files, reads each one whole and ends the program if there are none.
 * Later calls touch no file.
 */
#include "bench/support/corpus.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace bench {
namespace {

// The set sorts the paths, so a message keeps its index whatever order the file system lists them
// in.
std::set<std::filesystem::path> CorpusFiles() {
    std::set<std::filesystem::path> files;
    const char* folder = std::getenv("CORPUS");
    std::error_code error;
    // With `error` given, a folder that cannot be opened yields no entries instead of throwing,
    // and ReadCorpus then prints its message.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder ? folder : "", error)) {
        if (entry.is_regular_file()) files.insert(entry.path());
    }
    return files;
}

std::vector<std::string> ReadCorpus() {
    std::vector<std::string> messages;
    for (const auto& path : CorpusFiles()) {
        std::ifstream file(path, std::ios::binary);
        messages.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (messages.empty()) {
        std::fputs("CORPUS must name a folder of messages, one to a file.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    return messages;
}

}  // namespace

const std::vector<std::string>& Corpus() {
    static const std::vector<std::string> messages = ReadCorpus();
    return messages;
}

size_t CorpusBytes() {
    size_t bytes = 0;
    for (const std::string& message : Corpus()) bytes += message.size();
    return bytes;
}

}  // namespace bench

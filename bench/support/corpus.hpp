#pragma once

#include <string>
#include <vector>

namespace bench {

// The messages in and below the folder that the environment variable CORPUS names, in the order of their paths.
const std::vector<std::string>& Corpus();

size_t CorpusBytes();

}  // namespace bench

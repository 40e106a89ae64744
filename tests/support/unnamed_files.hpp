#pragma once

#include <cstddef>
#include <string>

namespace test {

// How many of the files that this process holds open lie in `folder`, which ends in "/", with no name there.
size_t UnnamedFilesIn(const std::string& folder);

}  // namespace test

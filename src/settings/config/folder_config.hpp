#pragma once

#include <string>

namespace VORNSDK {

// Each ends with "/", so a file name can be appended as it is. The three temporary ones were writable at start-up.
struct FolderConfig {
    std::string temp;
    std::string zipTemp;
    std::string imageTemp;
    std::string customRules;  // Empty when it was configured empty.
};

}  // namespace VORNSDK

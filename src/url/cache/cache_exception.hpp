#pragma once

#include <stdexcept>
#include <string>

#include "kwb/base/trace.hpp"

namespace VORNSDK {

enum class CacheError { FileAccess, FileFormat, Inflate, Deflate, BadLine, OutOfMemory };

// Traced when it is made, as the cause of a failure is not always passed on.
class CWebSecCacheException : public std::runtime_error {
public:
    CWebSecCacheException(CacheError code, const std::string& message) : runtime_error(message), code_(code) {
        kwb::KwbTrace("%s", what());
    }

    CacheError Code() const { return code_; }

private:
    CacheError code_;
};

}  // namespace VORNSDK

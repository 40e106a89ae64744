#pragma once

#include <string>

#include "kwb/base/exceptions.hpp"

namespace VORNSDK {

enum class CacheError { FileAccess, FileFormat, Inflate, Deflate, BadLine, OutOfMemory };

// Traced when it is made.
class CWebSecCacheException : public kwb::KWBExcep {
public:
    CWebSecCacheException(CacheError code, const std::string& message) : KWBExcep(message), code_(code) {}

    CacheError Code() const { return code_; }

private:
    CacheError code_;
};

}  // namespace VORNSDK

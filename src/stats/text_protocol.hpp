#pragma once

#include <string>
#include <string_view>

#include "vornsdk/mib.hpp"

namespace VORNSDK {

// Answers the requests that docs/monitoring.md describes from one tree, which must outlive it.
class CSnmpTextProtocol {
public:
    explicit CSnmpTextProtocol(const CSnmpRootNode& root) : root_(root) {}

    // Any bytes get a reply: lines that end in "end-of-mib", or one "err:" line.
    std::string Answer(std::string_view request) const;

private:
    std::string GetAll() const;
    std::string Handle(std::string_view query) const;

    const CSnmpRootNode& root_;
};

}  // namespace VORNSDK

#pragma once

#include <string>

#include "standins/center/center.hpp"

namespace standin {

// The stand-ins, knowing just enough for the samples of the example host. None of it is real threat data.
class Scenario {
public:
    Scenario();

    // The configuration that makes an engine use them.
    std::string Config() const;

private:
    void TeachAddresses();

    Center center_{{.logRequests = false}};
};

}  // namespace standin

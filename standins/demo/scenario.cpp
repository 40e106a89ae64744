#include "standins/demo/scenario.hpp"

#include "standins/center/ip_reputation.hpp"

namespace standin {

Scenario::Scenario() { TeachAddresses(); }

std::string Scenario::Config() const { return center_.Config(); }

void Scenario::TeachAddresses() {
    auto& addresses = center_.Service<IpReputation>();
    addresses.Set("192.0.2.25", "risk=low");
    addresses.Set("203.0.113.66", "risk=high,tags=botnet");
}

}  // namespace standin

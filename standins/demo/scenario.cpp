#include "standins/demo/scenario.hpp"

#include "standins/center/ip_reputation.hpp"

namespace standin {

Scenario::Scenario() {
    TeachAddresses();
    PublishVirusDefinitions();
}

std::string Scenario::Config() const {
    return center_.Config() + ';' + virusDefinitions_.Config() + ";AV-Enabled=1;AVWaitForUpdatedDefFiles=1";
}

void Scenario::TeachAddresses() {
    auto& addresses = center_.Service<IpReputation>();
    addresses.Set("192.0.2.25", "risk=low");
    addresses.Set("203.0.113.66", "risk=high,tags=botnet");
}

void Scenario::PublishVirusDefinitions() {
    virusDefinitions_.Publish(FullAVArchive("100", "Demo.Marker 1 1 vornsdk-demo-marker\n"));
}

}  // namespace standin

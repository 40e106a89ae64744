#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace standin {

enum class Op : uint8_t {
    Ping = 0,  // a request without operations
    ClassifyMessage = 1,
    Auth = 4,
    GetSettingsEx = 8,
    GetRuleSetList = 9,
    ReportFalseMessage = 10,
    GetAntiSpamCacheSyncPoint = 11,
    GetAntiSpamCacheDelta = 12,
    ClassifyIP = 13,
    ReportIP = 14,
    GetRuleInstance = 16,
    CollectMessage = 17,
    GetFixRuleSetList = 18,
    GetFixRuleInstance = 19,
    Report2Center = 20,
    ClassifyUrl = 22,
    GetWebSecCacheSyncPoint = 24,
    GetWebSecCacheDelta = 25,
    GetIpRepCacheDelta = 27,
    GetCompoundRuleSetList = 28,
    GetCompoundRuleInstance = 29,
    GetEvalRuleSetList = 30,
    GetEvalRuleInstance = 31,
    ReportAVThreat = 32,
};

// One request as the Center decoded it.
struct Request {
    int centre = 0;           // from 1: the last number of the address it came to
    uint32_t connection = 0;  // that centre's n-th connection
    std::string target;       // of the HTTP request
    std::string host;         // its Host header
    int timeZone = 0;
    uint32_t id = 0;
    std::string ticket;
    std::string extraText;
    std::vector<Op> ops;
    std::map<std::string, std::string> fields;  // what the operations read; each service names its own

    bool Has(Op op) const;
};

}  // namespace standin

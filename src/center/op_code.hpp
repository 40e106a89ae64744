#pragma once

#include <cstdint>

namespace VORNSDK {

// The byte that opens an operation in a request.
enum class OpCode : uint8_t {
    EndOfOperations = 0,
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

}  // namespace VORNSDK

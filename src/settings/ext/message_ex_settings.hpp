#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/common/tag_scores.hpp"
#include "settings/common/text_set.hpp"

// The Center's side of message classification. Where a configuration key is a twin, ask CSettings for the outcome.
namespace VORNSDK {

struct ClassificationExSettings {
    bool rpdEnabled = true;
    bool exposeVtlVirus = true;
    bool evaluationVod2Spam = false;
    float shortCircuitThreshold = 10;
};

// What the passes over a message collect.
struct AnalysisExSettings {
    std::vector<uint32_t> ipv6SenderIpMasks;  // Prefix lengths.
    std::optional<std::string> mailPrefix;
    std::optional<std::string> replyToPrefix;
    bool reportFullUrl = false;
    std::vector<uint32_t> fullUrlDisassemblies;
    TextSet sdfDomains;
    std::map<std::string, std::string, std::less<>> contentTypes;  // "type/subtype" to file extension.
    uint32_t maxFilesToExtract = 30;
    uint32_t maxKbToExtractPerFile = 512;
};

// Non-delivery reports. The classes are spam class numbers, 0 to 4.
struct NdrExSettings {
    bool ndr2Enabled = false;
    std::string prefix;
    std::string add;
    int32_t trueClass = 1;
    int32_t falseClass = 3;
    bool msgIdEnabled = false;
    bool isNdrClassEnabled = false;
    int32_t isNdrClass = 1;
};

struct OutboundExSettings {
    bool enabled = false;
    std::vector<std::string> sampleUrls;
    bool disableLocalRpd = false;
    uint32_t localRpdThreshold = 4;
    uint32_t localRpdWindows = 5;
    uint32_t localRpdWindowSize = 60;
    bool reportCountersEnabled = true;
};

struct IpReputationExSettings {
    bool rblEnabled = true;  // Until the first reply, which must name it to keep it on.
    TagScores tagScores;
};

}  // namespace VORNSDK

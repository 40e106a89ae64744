#pragma once

#include <string>

namespace VORNSDK {

class CSecondEngineInstance;

// The rules that hit a message, and what they add up to. The lists are in name order, with a comma after each name.
struct RuleResults {
    float localScore = 0;
    float customScore = 0;
    std::string zeroScoreRules;
    std::string customRules;     // added or scored by a local file
    std::string localViewRules;  // the Center's, with a score

    // All three lists, for the Center. At most 1000 bytes.
    std::string Joined() const;
};

RuleResults CollectRuleResults(const CSecondEngineInstance& hits);

}  // namespace VORNSDK

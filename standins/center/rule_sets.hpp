#pragma once

#include <map>
#include <string>
#include <vector>

#include "standins/center/center.hpp"

namespace standin {

// One version of a rule set, as it travels. The factories below make sound ones, which a test may then spoil.
struct RuleSet {
    std::string version;  // what the list says
    std::string headers;
    std::string data;
};

// For the fixed-string, eval and compound families.
RuleSet RecordSet(const std::string& version, int scanMode, const std::vector<std::string>& records);

struct ScannerRule {
    std::string literal;
    std::string record;  // "S1,1,0,0,1.5"
};

RuleSet ScannerSet(const std::string& version, int scanMode, const std::vector<ScannerRule>& rules);

// The list and instance operations of the four rule families. An instance request logs the field "key".
class RuleSets {
public:
    enum class Family { Scanner, Fixed, Eval, Compound };

    explicit RuleSets(Center& center);

    void Publish(Family family, const std::string& key, RuleSet set);
    void Withdraw(Family family, const std::string& key);

    // The "status" of the family's list, "ok" at first.
    void SetStatus(Family family, std::string status);
    // Text sent in front of the family's list, none at first.
    void SetListLead(Family family, std::string lead);

    // How many instances of any family have been asked for.
    size_t FetchCount() const;

private:
    struct Catalogue {
        std::string status = "ok";
        std::string lead;
        std::map<std::string, RuleSet> sets;

        void AnswerList(Call& call) const;
        void AnswerInstance(Call& call) const;
    };

    Center& center_;
    std::map<Family, Catalogue> catalogues_;
};

}  // namespace standin

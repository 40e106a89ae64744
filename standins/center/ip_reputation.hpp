#pragma once

#include <map>
#include <string>

#include "standins/center/center.hpp"

namespace standin {

// ClassifyIP (logged field "query") and ReportIP ("report").
class IpReputation {
public:
    static constexpr char kUnknown[] = "risk=unknown";

    explicit IpReputation(Center& center);

    // The answer for one address. All others get kUnknown.
    void Set(const std::string& address, std::string answer);

private:
    void Classify(Call& call) const;

    Center& center_;
    std::map<std::string, std::string> answersByQuery_;
};

}  // namespace standin

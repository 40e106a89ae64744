#pragma once

#include <string>

#include "rules/common/rule_line.hpp"
#include "rules/common/rule_record.hpp"
#include "rules/common/rule_report.hpp"

namespace VORNSDK {

// What all rule sets do alike with one line of a local rule file. `owner` is the class that the trace lines name.
class LocalLine {
public:
    LocalLine(const char* owner, const RuleLine& line, RuleReport& report)
        : owner_(owner), line_(line), report_(report) {}

    // True when the line has a keyword, a name and a value; otherwise it fails to load.
    bool CheckComplete() const { return line_.tokens.size() >= 3 || FailToLoad(); }

    const RuleLine& Line() const { return line_; }

    // For complete lines only.
    const std::string& Name() const { return line_.tokens[1]; }
    const std::string& Value() const { return line_.tokens[2]; }

    // Gives `rule` the local score of a complete "score" line. A bad value is reported even when `rule` is null.
    bool ApplyScore(RuleRecord* rule) const;

    void TraceAdded(const std::string& name) const;
    void Report(const std::string& message) const { report_.AddLine(message); }

    // Each reports the line, and is false so that a loader can return it.
    bool Refuse(const std::string& message) const;
    bool FailToLoad() const { return Refuse("Failed to load " + line_.text); }
    bool RefuseType() const;

private:
    const char* owner_;
    const RuleLine& line_;
    RuleReport& report_;
};

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/local_line.hpp"
#include "rules/common/record_fields.hpp"
#include "rules/common/rule_line.hpp"
#include "rules/common/rule_list.hpp"
#include "rules/common/rule_report.hpp"
#include "rules/common/weighed_rules.hpp"
#include "rules/eval/eval_rule.hpp"
#include "rules/eval/freemail_domains.hpp"
#include "rules/eval/header_list.hpp"
#include "rules/eval/received_list.hpp"

namespace VORNSDK {

// The rules of one eval set of the Center, each weighed with the names of the headers that it reads, its compiled
// pattern with its machine code (a pattern refused for its size counts as what compiling it made), and its place among
// the rules of all engines. A short pattern takes one or two kilobytes with its machine code and a rule a few hundred
// bytes, so that a set of 100,000 header rules (11 MB) takes about thirty times its size.
class EvalInstanceRules : public WeighedRules<EvalRule, 40> {
public:
    using WeighedRules::WeighedRules;

    // What a rule takes besides itself, its texts, its pattern and its header names: its entries among the names of
    // its scan mode and of the rules of all engines, where it is held once more.
    static constexpr size_t kBytesBesidesRule = 160;
    // Its name is held in each of those places.
    static constexpr size_t kNameCopies = 3;
    // What a compiled pattern takes besides the code and machine code that PCRE2 reports: the object that holds it,
    // and what the allocations of both add. Measured on sets of short header patterns.
    static constexpr size_t kBytesBesidesPattern = 672;

    // Reads a record as CEvalRuleInstanceSettings::ParseRule does.
    void ParseRule(const RecordFields& record);

    // The rules kept without their pattern, which compiled past kwb::CPCRE::kMaxCompiledSize: they never hit.
    size_t PatternsTooLarge() const { return patternsTooLarge_; }

private:
    size_t patternsTooLarge_ = 0;
};

// The eval rules of one scan mode, with the lists they consult. Filled and completed on one thread, then shared
// read-only. The scan modes are numbered like the keywords "header" to "uri".
class CEvalRuleInstanceSettings {
public:
    // `freemail` is never null. `senderHeaders`, unless empty, names the headers that both sender lists examine.
    CEvalRuleInstanceSettings(std::shared_ptr<const CFreemailDomains> freemail, std::string_view senderHeaders);

    // Adds a rule of the Center. A record with too few fields is skipped.
    bool ParseRule(const RecordFields& record);
    bool ParseRule(std::string_view record) { return ParseRule(RecordFields(record)); }
    // Adds the rules of a set of the Center that was not refused.
    void AddInstance(EvalInstanceRules&& instance);
    // The bytes of the record that ParseRule reads.
    static size_t FieldBytes(const RecordFields& record) { return EvalRecordFieldBytes(record); }

    // Applies a local line. It may add a rule, a local score or list entries, but never replaces a rule.
    bool LV(const RuleLine& line, RuleReport& report);

    // Applies a local rule file to the sets of all five scan modes, which must exist, and reports its unknown lines.
    // False when the file cannot be read.
    static bool LoadLocalViewRules(const std::string& path, const SetsByScanMode<CEvalRuleInstanceSettings>& sets,
                                   RuleReport& report);

    // The lists match only after this: call it after the last file.
    void CompileLists();

    const RuleList<EvalRule>& Rules() const { return rules_; }
    // The positions of the local expressions, by name.
    const std::map<std::string, size_t>& LocalExpressions() const { return localExpressions_; }

    const CFreemailDomains& Freemail() const { return *freemail_; }
    // Some rule names a free-mail handler.
    bool NeedsFreemail() const { return needsFreemail_; }
    // The first rule of that kind, or null.
    const EvalRule* FirstOf(SAUtility::Kind kind) const;

    // Each is false for a rule that stands for no such list.
    bool MatchesSenderList(const EvalRule& rule, const kwb::CHeaderBlock& headers) const;
    bool MatchesReceivedList(const EvalRule& rule, std::span<const std::string> addresses) const;

private:
    void Add(EvalRule rule);
    void AddDownloaded(EvalRule rule);
    void AddFromListRules();
    // False when some entry was refused. The others are added all the same.
    bool AddListEntries(std::span<const std::string> entries, LineType list);
    bool AddListLine(const LocalLine& local);
    bool AddPatternLine(const LocalLine& local);
    void AddLocalRule(EvalRule rule, const LocalLine& local);

    RuleList<EvalRule> rules_;
    std::map<std::string, size_t> localExpressions_;
    std::map<SAUtility::Kind, size_t> firstOfKind_;
    std::shared_ptr<const CFreemailDomains> freemail_;
    bool needsFreemail_ = false;

    bool hasListRules_ = false;
    CBlackListFrom blackFrom_;
    CWhiteListFrom whiteFrom_;
    CBlackWhiteListRcvd blackReceived_;
    CBlackWhiteListRcvd whiteReceived_;
};

}  // namespace VORNSDK

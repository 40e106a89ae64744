#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/ref_count.hpp"
#include "kwb/text/pcre.hpp"
#include "url/model/categories.hpp"

namespace VORNSDK {

enum class UrlRuleType : uint16_t {
    Category = 1,      // Gives the URL its categories.
    DBKey = 2,         // Its text is the key of the family to go on with.
    Substitution = 3,  // Its text is an embedded URL, which is classified instead.
};

struct UrlRule {
    UrlRuleType type = UrlRuleType::Category;
    std::string pattern{};  // An empty one never matches.
    Categories values{};
    std::string text{};  // "$" and a digit stand for what that group captured.
};

// A rule with its compiled pattern. Immutable, so families and maps can share it.
class CPCRERuleAct final : public kwb::CRefCountNumber {
public:
    // Throws kwb::CPCREException for an unknown type or a bad pattern.
    explicit CPCRERuleAct(UrlRule rule);

    // Empty, and traced, for a rule that the constructor refuses; then `isTooLarge`, where given, tells whether its
    // pattern compiled past kwb::CPCRE::kMaxCompiledSize.
    static kwb::CRefCount<const CPCRERuleAct> Load(const UrlRule& rule, bool* isTooLarge = nullptr);

    UrlRuleType GetType() const { return rule_.type; }
    const std::string& GetPattern() const { return rule_.pattern; }
    const Categories& GetValues() const { return rule_.values; }
    const std::string& GetText() const { return rule_.text; }

    // Shares the compiled pattern.
    kwb::CRefCount<const CPCRERuleAct> WithValues(Categories values) const;
    // The same for every copy made WithValues.
    const kwb::CRefCount<const kwb::CPCRE>& Compiled() const { return compiled_; }

    // The bytes that it takes: its compiled pattern with the machine code, and the rule itself.
    uint64_t GetMemorySize() const { return RecordSizeOf(rule_) + compiled_->CompiledSize(); }
    // What a rule takes besides its compiled pattern.
    static uint64_t RecordSizeOf(const UrlRule& rule);

    // In both, an error such as the match limit is traced and is no match.
    bool Matches(std::string_view subject) const;
    kwb::CPCREMatch Match(std::string_view subject) const;

    // The text with the groups filled in. A rule that needs a text has none when the match set no group.
    std::optional<std::string> BuildResult(const kwb::CPCREMatch& match) const;

private:
    UrlRule rule_;
    kwb::CRefCount<const kwb::CPCRE> compiled_;
};

using RuleActs = std::vector<kwb::CRefCount<const CPCRERuleAct>>;

struct UrlRuleHit {
    const CPCRERuleAct* act;  // Lives as long as the instance.
    std::string text;
};

// The rules of one family, in order. Filled before it is shared; any number of threads may then match at once.
class CPCRERuleInstance {
public:
    void AddRuleAct(kwb::CRefCount<const CPCRERuleAct> act);
    // The first with that pattern, whatever its type.
    void RemoveRuleAct(std::string_view pattern);

    // What the rules held take, each counted as often as it is held.
    uint64_t GetMemorySize() const { return memorySize_; }

    const RuleActs& Acts() const { return acts_; }
    // Stays true after the last rule of the type has been removed.
    bool HasRules(UrlRuleType type) const { return (typesSeen_ & Bit(type)) != 0; }

    // The rule of that type that matches the most bytes, and of several the first. One that can build no text does not
    // win, but still has to be beaten by those behind it.
    std::optional<UrlRuleHit> ExecuteLongestMatch(UrlRuleType type, std::string_view subject) const;

private:
    static uint32_t Bit(UrlRuleType type) { return 1U << static_cast<uint32_t>(type); }

    RuleActs acts_;
    uint64_t memorySize_ = 0;
    uint32_t typesSeen_ = 0;
};

}  // namespace VORNSDK

/*
 * Turns a list of public suffix rules into a hash table and finds with it where the suffix of a
 * host begins. The constructor first merges the rules by name in a map, then sizes the table and
 * the bit map from their number, and only then stores the names. A lookup takes labels off the
 * front of the host until a rule decides, so longer names go before shorter ones. Nothing changes
 * after construction.
 */
#include "url/key/effective_tld.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>

#include "kwb/base/ascii.hpp"

namespace VORNSDK {
namespace {

constexpr size_t npos = std::string_view::npos;
// The length is given because a view made from the literal alone would end before the NUL.
constexpr std::string_view kLineEnds{"\n\0", 2};

int32_t CountLabels(std::string_view name) { return static_cast<int32_t>(std::ranges::count(name, '.')) + 1; }

uint64_t HashOf(std::string_view name) { return std::hash<std::string_view>()(name); }

// Two bits of a map of `words` 64-bit words, from parts of the hash that the table's slots do not depend on alone.
std::array<size_t, 2> NameBits(uint64_t hash, size_t words) {
    // Works as a mask only because `words` is a power of two: 2 words give 127, for the bits 0 to
    // 127.
    const size_t mask = 64 * words - 1;
    return {(hash >> 40) & mask, (hash >> 16) & mask};
}

// Empty for a single label.
std::string_view WithoutFirstLabel(std::string_view name) {
    const size_t dot = name.find('.');
    return name.substr(dot == npos ? name.size() : dot + 1);
}

}  // namespace

CEffectiveTldService::CEffectiveTldService(std::string_view list) {
    RuleMap rules;
    for (size_t end; (end = list.find_first_of(kLineEnds)) != npos; list.remove_prefix(end + 1)) {
        AddLine(rules, list.substr(0, end));
    }
    // One slot at least stays free, where a search for a name that is no rule's ends.
    slots_.resize(std::bit_ceil(rules.size() + rules.size() / 2 + 1));
    // For 100 rules the table gets bit_ceil(151) = 256 slots and the map bit_ceil(12) = 16 words.
    // Powers of two let a mask replace the division, and the minimum of one word keeps the mask
    // valid for an empty list.
    nameBits_.resize(std::bit_ceil(std::max<size_t>(1, rules.size() / 8)));
    for (const auto& [name, nameRules] : rules) Keep(name, nameRules);
}

void CEffectiveTldService::AddLine(RuleMap& rules, std::string_view line) {
    line = kwb::Trim(line);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() <= 1 || line.starts_with("//")) return;
    if (line.starts_with('.')) line.remove_prefix(1);
    // Only the text before the first space is the rule, so ".co.uk note" gives "co.uk".
    AddRule(rules, line.substr(0, line.find(' ')));
}

void CEffectiveTldService::AddRule(RuleMap& rules, std::string_view rule) {
    if (rule.starts_with("*.")) {
        rules[std::string(rule.substr(2))].wildcard = true;
    } else if (rule.starts_with('!')) {
        rules[std::string(rule.substr(1))].exception = true;
        if (const std::string_view suffix = WithoutFirstLabel(rule); !suffix.empty()) {
            rules[std::string(suffix)].normal = true;
        }
    } else {
        rules[std::string(rule)].normal = true;
    }
}

void CEffectiveTldService::Keep(std::string_view name, const Rules& rules) {
    const uint64_t hash = HashOf(name);
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].isTaken) at = (at + 1) & mask;
    // The name is not compared with those stored, so it must be new; the map's unique keys see to
    // that. It is kept as an offset because names_ may move as it grows.
    slots_[at] = {.hash = static_cast<uint32_t>(hash >> 32),
                  .nameLength = static_cast<uint32_t>(name.size()),
                  .nameAt = names_.size(),
                  .isTaken = true,
                  .rules = rules};
    names_ += name;
    longestName_ = std::max(longestName_, name.size());
    for (const size_t bit : NameBits(hash, nameBits_.size())) nameBits_[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool CEffectiveTldService::MayHave(uint64_t hash) const {
    // A clear bit proves that the name is absent. Two set bits may come from other names, so Find
    // still has to look.
    return std::ranges::all_of(NameBits(hash, nameBits_.size()),
                               [&](size_t bit) { return (nameBits_[bit / 64] >> (bit % 64)) & 1; });
}

// The length test keeps a host of a thousand labels from being hashed a thousand times.
const CEffectiveTldService::Rules* CEffectiveTldService::Find(std::string_view name) const {
    if (name.size() > longestName_) return nullptr;
    const uint64_t hash = HashOf(name);
    if (!MayHave(hash)) return nullptr;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at].isTaken; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        // The tag spares most string comparisons, but different names can share one, so the name
        // itself decides.
        if (slot.hash == tag && std::string_view(names_).substr(slot.nameAt, slot.nameLength) == name) {
            return &slot.rules;
        }
    }
    return nullptr;
}

EffectiveTld CEffectiveTldService::GetEffectiveTld(std::string_view host) const {
    EffectiveTld tld{.hostLabels = CountLabels(host)};
    const auto decide = [&](std::string_view domain, int32_t suffixLabels) {
        tld.domain = domain;
        tld.suffixLabels = suffixLabels;
        return tld;
    };

    // The candidate with one and with two more labels, as far as the host has them.
    std::string_view candidate = host, longer = host, longest = host;
    for (int32_t labels = tld.hostLabels;; --labels) {
        if (const Rules* const rules = Find(candidate)) {
            tld.isListed = true;
            // With "*.ck", the host "x.a.b.ck" gets here at "ck" with labels = 1: the suffix is
            // "b.ck", two labels, and `longest` is "a.b.ck". A host that is just "ck" has no label
            // for the wildcard to cover.
            if (rules->wildcard && labels < tld.hostLabels) return decide(longest, labels + 1);
            // Testing for the last label before the exception keeps suffixLabels from becoming 0.
            if (rules->normal || labels == 1) return decide(longer, labels);
            if (rules->exception) return decide(candidate, labels - 1);
        }
        if (labels == 1) {
            tld.isDefault = true;
            return decide(longer, labels);
        }
        longest = longer;
        longer = candidate;
        candidate = WithoutFirstLabel(candidate);
    }
}

}  // namespace VORNSDK

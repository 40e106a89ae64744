/*
 * Writes a signature as text for the host, one "name: value" line at a time. GetSignature passes
 * one Lines object through the helpers, which append the feature values, the attachments, the rule
 * names and last the rule tags. The tables fix the names and the order of the lines, and
 * RuleInstances::MatchedNames supplies the rules for each entry.
 */
#include <initializer_list>
#include <string>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "message/signature/message_signature.hpp"
#include "message/signature/rule_instances.hpp"

namespace VORNSDK {
namespace {

// Lines come out in this order, one for each value, so a kind without values leaves no line.
// Images are written separately because they carry a length too.
constexpr std::pair<std::string_view, FeatureKind> kValueLines[] = {
    {"x-sender-ip", FeatureKind::SenderIP},
    {"x-subject", FeatureKind::Subject},
    {"x-apx-subject", FeatureKind::ApxSubject},
    {"x-domain", FeatureKind::Domain},
    {"x-from-address", FeatureKind::From},
    {"x-subject-body", FeatureKind::SubjectBody},
    {"x-url", FeatureKind::Url},
};

struct NameLine {
    std::string_view name;
    RuleGroup group;
    RuleOrigin origin = RuleOrigin::Downloaded;
};

// Each entry gives a line even when no rule hit. Those for CompoundAfter always have an empty
// value, as MatchedNames returns nothing for that group.
constexpr NameLine kRuleLines[] = {
    {"x-rfc822-rules", RuleGroup::RawScanners},
    {"x-txt-html-rules", RuleGroup::TextScanners},
    {"x-before-compound-rules", RuleGroup::CompoundBefore},
    {"x-after-compound-rules", RuleGroup::CompoundAfter},
    {"x-before-compound-rulesLV", RuleGroup::CompoundBefore, RuleOrigin::LocalView},
    {"x-after-compound-rulesLV", RuleGroup::CompoundAfter, RuleOrigin::LocalView},
    {"x-rfc-822-eval-rules", RuleGroup::RawEval},
    {"x-eval-rules", RuleGroup::Eval},
    {"x-url-eval-rules", RuleGroup::UrlEval},
    {"x-rfc-822-eval-rulesLV", RuleGroup::RawEval, RuleOrigin::LocalView},
    {"x-eval-rulesLV", RuleGroup::Eval, RuleOrigin::LocalView},
    {"x-url-eval-rulesLV", RuleGroup::UrlEval, RuleOrigin::LocalView},
};

// No entry sets an origin, so the eval and compound tags name downloaded rules only.
constexpr NameLine kRuleTags[] = {
    {"rfc822", RuleGroup::RawScanners},
    {"txthtml", RuleGroup::TextScanners},
    {"fixed-rfc822", RuleGroup::RawFixed},
    {"fixed-txthtml", RuleGroup::TextFixed},
    {"compound-before", RuleGroup::CompoundBefore},
    {"eval-rfc822", RuleGroup::RawEval},
    {"eval", RuleGroup::Eval},
    {"eval-url", RuleGroup::UrlEval},
};

// The host gets a C string, so every value ends at a NUL: one in a subject must not hide the lines behind it.
class Lines {
public:
    using Item = std::pair<std::string_view, std::string_view>;

    void Add(std::string_view name, std::string_view value) {
        text_.append(name).append(": ").append(kwb::UpToNul(value)).append("\r\n");
    }
    void AddItems(std::string_view name, std::initializer_list<Item> items) {
        kwb::CEscapedTokenList list;
        // Each value is cut before it joins the list. With an open text of "ab", a NUL and "cd",
        // the item keeps "ab" and the hash after it survives; a cut in Add alone would drop both
        // the rest and the hash.
        for (const auto& [key, value] : items) list.AddNameValue(key, kwb::UpToNul(value));
        Add(name, list.Text());
    }
    // Moves the text out, so it is to be called once, after the last line.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

void AddValues(const CMessageSignature& signature, Lines& lines) {
    for (const auto& [name, kind] : kValueLines) {
        for (const CFeatureText& value : signature.Values(kind)) {
            // Both items are views into the value, which the signature holds while the line is
            // built.
            lines.AddItems(name, {{"open", value.GetText()}, {"hash", value.GetHash()}});
        }
    }
    for (const std::string& url : signature.fullUrls) lines.Add("x-fullurl", url);
    for (const CFeatureText& value : signature.Values(FeatureKind::Image)) {
        const std::string length = std::to_string(value.GetLength());
        lines.AddItems("x-image", {{"open", value.GetText()}, {"hash", value.GetHash()}, {"open_len", length}});
    }
}

void AddAttachment(const CAttachment& attachment, Lines& lines) {
    // A digest that was not computed is empty, and its line is left out rather than written
    // without a hash.
    const auto addDigest = [&](std::string_view name, std::string_view digest) {
        if (!digest.empty()) lines.AddItems(name, {{"hash", digest}});
    };
    // The list holds only views, and the temporary from to_string lives until the end of this
    // statement, so it must not be moved into an Item that outlasts the call.
    lines.AddItems("x-attachment", {{"size", std::to_string(attachment.size)}, {"ext", attachment.extension}});
    lines.AddItems("x-name", {{"open", attachment.name.openText}, {"hash", attachment.name.keyText}});
    // The open text is itself the digest here; keyText would be the MD5 of that digest. For the
    // body values it includes the "1_" or "2_" that tells the two kinds apart.
    addDigest("x-fullchksum", attachment.fullChecksum.openText);
    addDigest("x-fullchksum256", attachment.sha256);
    for (const COpenValue& value : attachment.bodyValues) addDigest("x-att-body", value.openText);
    // Closes the group, since the number of lines for an attachment varies with its digests.
    lines.Add("x-attachment-end", "");
}

void AddRuleNames(const RuleInstances& rules, Lines& lines) {
    for (const NameLine& line : kRuleLines) {
        kwb::CEscapedTokenList names;
        for (const std::string_view name : rules.MatchedNames(line.group, line.origin)) names.AddString(name);
        lines.Add(line.name, names.Text());
    }
    // Written without a verdict too, with an empty value.
    lines.Add("x-final-rule", rules.Verdict() ? rules.Verdict()->name : "");
}

void AddRuleTags(const RuleInstances& rules, Lines& lines) {
    kwb::CEscapedTokenList tags;
    for (const NameLine& tag : kRuleTags) {
        std::string names;
        for (const std::string_view name : rules.MatchedNames(tag.group, tag.origin)) names.append(name) += ';';
        // Drops the last separator, so "A" and "B" give "A;B". The check is needed because
        // pop_back on an empty string is undefined.
        if (!names.empty()) names.pop_back();
        // A group without hits keeps its tag, with an empty value.
        tags.AddNameValue(tag.name, names);
    }
    lines.Add("x-ruletag", tags.Text());
}

}  // namespace

std::string CMessageSignature::GetSignature() const {
    Lines lines;
    AddValues(*this, lines);
    for (const CAttachment& attachment : attachmentValues) AddAttachment(attachment, lines);
    AddRuleNames(*rules_, lines);
    AddRuleTags(*rules_, lines);
    return lines.Take();
}

}  // namespace VORNSDK

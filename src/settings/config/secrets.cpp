#include "settings/config/secrets.hpp"

#include <algorithm>
#include <optional>

#include "kwb/base/ascii.hpp"
#include "kwb/text/tokenizers.hpp"
#include "settings/common/url_passwords.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

namespace {

constexpr std::string_view kMask = "*****";
constexpr std::string_view kSecretKeys[] = {"ProxyPassword", "StaticContentKey", "RuleFileKey", "EvalRuleFileKey",
                                            "SignatureAccessTags"};

struct Span {
    size_t begin = 0;
    size_t end = 0;
};

// More lenient than the parser: a secret under a key that it would not recognise is a secret all the same.
bool IsSecretKey(std::string_view key) {
    key = kwb::Trim(key, [](char c) { return kwb::IsSpace(c) || c == '"'; });
    return std::ranges::any_of(kSecretKeys, [key](std::string_view name) { return kwb::EqualsNoCase(key, name); });
}

// The value of the item that begins at `start`, if it is a secret.
std::optional<Span> FindSecretValue(std::string_view text, size_t start) {
    const size_t keyEnd = text.find_first_of("=:;", start);
    if (keyEnd == text.npos || text[keyEnd] == ';' || !IsSecretKey(text.substr(start, keyEnd - start))) return {};
    const std::string_view item = *kwb::CParamTokenizer(text.substr(start), ';').Next();
    return Span{keyEnd + 1, static_cast<size_t>(item.data() - text.data()) + item.size()};
}

// An item is tried after every semicolon, quoted or not, because one stray quote makes the parser take the items
// behind it for a harmless value. The values found that way may overlap.
std::string MaskSecretValues(std::string_view connectionString) {
    std::string masked;
    size_t done = 0;
    for (size_t start = 0; start < connectionString.size();) {
        if (const std::optional<Span> value = FindSecretValue(connectionString, start)) {
            if (value->begin > done) masked.append(connectionString.substr(done, value->begin - done)).append(kMask);
            done = std::max(done, value->end);
        }
        start = std::min(connectionString.find(';', start), connectionString.size()) + 1;
    }
    return masked.append(connectionString.substr(done));
}

}  // namespace

std::string MaskSecrets(std::string_view connectionString) {
    // Item by item, or the port of one URL and an at sign in a later value would pass for a password.
    std::string text(connectionString);
    kwb::CParamTokenizer items(connectionString, ';');
    while (const auto item = items.Next()) {
        const auto offset = static_cast<size_t>(item->data() - connectionString.data());
        if (!item->empty()) text.replace(offset, item->size(), MaskPasswordsOfUrls(*item));
    }
    return MaskSecretValues(text);
}

SecretsConfig ReadSecrets(const kwb::CKeyValueList& keys) {
    SecretsConfig secrets;
    const KeyRow rows[] = {
        {"StaticContentKey", &secrets.staticContentKey, KeyRule::ZeroIsAbsent},
        {"RuleFileKey", &secrets.ruleFileKey, KeyRule::ZeroIsAbsent},
        {"EvalRuleFileKey", &secrets.evalRuleFileKey, KeyRule::ZeroIsAbsent},
        {"SignatureAccessTags", &secrets.signatureAccessTags},
    };
    ReadKeys(keys, rows);
    // A stray comma must not let the empty tag in.
    secrets.signatureAccessTags.erase("");
    return secrets;
}

}  // namespace VORNSDK

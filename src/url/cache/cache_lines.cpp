#include "url/cache/cache_lines.hpp"

#include <algorithm>

#include "kwb/base/format.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/model/center_record.hpp"
#include "url/model/record_text.hpp"

namespace VORNSDK {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr char kEscape = '\x1b';
constexpr std::string_view kEscapedBytes = " \n\x1b";
constexpr std::string_view kEscapeLetters = "sne";
// Of the text of a family, what is handed on at once.
constexpr size_t kMostTextHeld = 1 << 20;

std::string Escape(std::string_view text) {
    std::string token;
    for (const char c : text) {
        const size_t special = kEscapedBytes.find(c);
        if (special != npos) token += kEscape;
        token += special != npos ? kEscapeLetters[special] : c;
    }
    return token;
}

std::string Unescape(std::string_view token) {
    std::string text;
    for (size_t i = 0; i < token.size(); ++i) {
        const size_t special = token[i] == kEscape && i + 1 < token.size() ? kEscapeLetters.find(token[i + 1]) : npos;
        text += special != npos ? kEscapedBytes[special] : token[i];
        if (special != npos) ++i;
    }
    return text;
}

std::string RecordText(const CUrlCatInternal& record) { return Escape(record.GetKey()) + FormatRecordContent(record); }

std::string ParentLine(const CUrlCatParent& parent, std::optional<int32_t> preloadedTtl) {
    std::string line =
        kwb::FormatString("%zu %zu ", parent.GetRuleCount(), parent.GetChildCount()) + RecordText(parent);
    if (preloadedTtl) return kwb::AppendFormat(line, " %d", *preloadedTtl);
    const Validity validity = parent.GetValidity();
    return kwb::AppendFormat(line, " %d %d %d", static_cast<int32_t>(validity.expiry),
                             static_cast<int32_t>(validity.laterLimit), static_cast<int32_t>(validity.refreshValue));
}

std::string RuleLine(const CPCRERuleAct& act) {
    std::string line = std::to_string(static_cast<int>(act.GetType())) + ' ' + FormatCategories(act.GetValues());
    line += ' ' + Escape(act.GetPattern());
    if (!act.GetText().empty()) line += ' ' + Escape(act.GetText());
    return line;
}

template <class Visit>
void ForEachLine(const CUrlCatParent& parent, std::optional<int32_t> preloadedTtl, Visit visit) {
    visit(ParentLine(parent, preloadedTtl));
    if (parent.Children()) {
        parent.Children()->ForEach([&](const ChildView& child) { visit(RecordText(*child.MakeRecord())); });
    }
    if (parent.Rules()) {
        for (const auto& act : parent.Rules()->Acts()) visit(RuleLine(*act));
    }
}

}  // namespace

bool WriteFamily(const CUrlCatParent& parent, std::optional<int32_t> preloadedTtl,
                 const std::function<void(std::string_view)>& write) {
    // A load holds each child's key whole. Children that the Center names below a long key of their parent take far
    // less in memory, so that a family grown by updates may not fit one store once it is read back.
    if (parent.Children() && parent.Children()->WholeKeySize() > CUrlCatChildren::kMaxBytes) return false;
    // Nothing is written of a family with a line too long. Most families are short, and their text is made once; one
    // that outgrows kMostTextHeld is made again and handed on in pieces.
    std::string text;
    size_t longest = 0;
    bool heldWhole = true;
    ForEachLine(parent, preloadedTtl, [&](const std::string& line) {
        longest = std::max(longest, line.size());
        if (!heldWhole) return;
        (text += line) += '\n';
        if (text.size() > kMostTextHeld) {
            heldWhole = false;
            std::string().swap(text);
        }
    });
    if (longest > kMaxCacheLineLength) return false;
    if (!heldWhole) {
        ForEachLine(parent, preloadedTtl, [&](const std::string& line) {
            (text += line) += '\n';
            if (text.size() < kMostTextHeld) return;
            write(text);
            text.clear();
        });
    }
    write(text);
    return true;
}

std::string Serialize(const CUrlCatParent& parent, std::optional<int32_t> preloadedTtl) {
    std::string text;
    WriteFamily(parent, preloadedTtl, [&](std::string_view line) { text += line; });
    return text;
}

// The fields of one line. Each reader throws when its field is missing or unfit.
class CacheLineReader::Tokens {
public:
    explicit Tokens(std::string_view line) : line_(line) {}

    bool AtEnd() const { return position_ > line_.size(); }
    std::string Text() { return Unescape(Next()); }
    // Numbers are written with a sign, but mean all their 32 bits.
    uint32_t Number() { return kwb::ParseUInt32(Next()); }

    uint32_t LastNumber() {
        position_ = std::max(position_, line_.rfind(' ', line_.find_last_not_of(' ')) + 1);
        return Number();
    }

    int32_t Count() {
        const int32_t count = kwb::ParseInt32(Next());
        if (count < 0) Fail();
        return count;
    }

    Categories CountedIds() {
        Categories ids;
        int32_t left = Count();
        for (kwb::CEscapedTokenIterator id(Next()); left > 0; --left, ++id) {
            if (id.AtEnd() || id.Raw().empty()) Fail();
            ids.push_back(static_cast<CategoryId>(id.GetUInt()));
        }
        return ids;
    }

private:
    std::string_view Next() {
        if (AtEnd()) Fail();
        const std::string_view token = line_.substr(position_, line_.find(' ', position_) - position_);
        position_ += token.size() + 1;
        return token;
    }

    [[noreturn]] void Fail() const {
        throw CWebSecCacheException(CacheError::BadLine, "CWebSecCache::GetNextValue Bad Url: " + std::string(line_));
    }

    const std::string_view line_;
    size_t position_ = 0;
};

void CacheLineReader::LoadChunk(std::string_view text) {
    while (true) {
        const size_t end = text.find('\n');
        line_ += text.substr(0, end);
        if (line_.size() > kMaxCacheLineLength) {
            throw CWebSecCacheException(CacheError::BadLine, "CWebSecCache::LoadChunk line too long");
        }
        if (end == npos) return;
        LoadLine(line_);
        line_.clear();
        text.remove_prefix(end + 1);
    }
}

void CacheLineReader::LoadLine(std::string_view line) {
    Tokens tokens(line);
    if (family_.childrenToCome > 0) {
        ReadChild(tokens);
    } else if (family_.rulesToCome > 0) {
        ReadRule(tokens);
    } else {
        ReadParent(tokens);
    }
    if (family_.childrenToCome != 0 || family_.rulesToCome != 0) return;
    const bool isPastBounds = family_.isPastBounds;
    const int32_t rulesTooLarge = family_.rulesTooLarge;
    const ParentRef family = TakeFamily();
    if (rulesTooLarge > 0) TellRulesTooLarge("CWebSecCache::LoadCache()", family->GetKey(), rulesTooLarge);
    if (isPastBounds) TellFamilyLeftOut("CWebSecCache::LoadCache()", family->GetKey());
    sink_(family);
}

void CacheLineReader::ReadParent(Tokens& tokens) {
    family_.rulesToCome = tokens.Count();
    family_.childrenToCome = tokens.Count();
    family_.key = tokens.Text();
    family_.categories = tokens.CountedIds();
    if (format_ == CacheFormat::Normal) {
        family_.flags = {.pending = tokens.Number() != 0, .deleted = tokens.Number() != 0};
        family_.validity = {.expiry = tokens.Number(), .laterLimit = tokens.Number(), .refreshValue = tokens.Number()};
    } else {
        family_.validity = Validity::FromNow(tokens.LastNumber());
    }

    // A file holds what a save wrote, which kept to these bounds, but it may come from elsewhere: a lookup in a family
    // may try each of its rules, and each may take a hundred times its line compiled.
    if (family_.rulesToCome > kMaxFamilyRules) return LeaveMembersOut();
    const bool hasBoth = format_ == CacheFormat::PreloadedPlain;
    if (hasBoth || family_.childrenToCome > 0) family_.children.emplace(family_.key);
    if (hasBoth || family_.rulesToCome > 0) family_.rules = std::make_shared<CPCRERuleInstance>();
}

void CacheLineReader::ReadChild(Tokens& tokens) {
    --family_.childrenToCome;
    const std::string key = tokens.Text();
    const Categories categories = tokens.CountedIds();
    if (!family_.isPastBounds) family_.children->Add(key, categories);
}

void CacheLineReader::ReadRule(Tokens& tokens) {
    --family_.rulesToCome;
    UrlRule rule{.type = static_cast<UrlRuleType>(static_cast<uint16_t>(tokens.Number()))};
    rule.values = tokens.CountedIds();
    rule.pattern = tokens.Text();
    if (!tokens.AtEnd()) rule.text = tokens.Text();
    if (family_.isPastBounds) return;
    bool isTooLarge = false;
    auto act = CPCRERuleAct::Load(rule, &isTooLarge);
    family_.rulesTooLarge += isTooLarge;
    if (!act) return;
    family_.ruleBytes += act->GetMemorySize();
    if (family_.ruleBytes > kMaxFamilyRuleBytes) return LeaveMembersOut();
    family_.rules->AddRuleAct(std::move(act));
}

// The lines still to come are read, but no more is kept of them.
void CacheLineReader::LeaveMembersOut() {
    family_.isPastBounds = true;
    family_.children.reset();
    family_.rules.reset();
}

// A family left out keeps its flags, but names no version, so that the Center sends it whole the next time.
ParentRef CacheLineReader::TakeFamily() {
    Family family = std::exchange(family_, {});
    FamilyMembers members{.rules = std::move(family.rules), .leftOut = family.isPastBounds};
    if (family.children) members.children = family.children->Finish();
    if (family.isPastBounds) family.validity.refreshValue = 0;
    return kwb::MakeRef<CUrlCatParent>(std::move(family.key), std::move(family.categories), family.validity,
                                       family.flags, std::move(members));
}

}  // namespace VORNSDK

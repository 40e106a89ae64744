/*
 * Applies the lines of a list to a map, one by one. ProcessUrlLine splits a line, parses its
 * command and categories and passes them to Insert or Delete, which choose the handler for the
 * kind of target. The handlers report a bad line by throwing ListLineError, which ProcessUrlLine
 * turns into the returned text, so the caller can go on with the next line. Inserted expressions
 * are also charged against a bound for the whole list, and ListTooLarge ends the reading when it
 * is passed.
 */
#include "url/custom/list_editor.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "url/custom/category_sets.hpp"
#include "url/key/websec_url_parser.hpp"

namespace VORNSDK {
namespace {

using kwb::FormatString;
using kwb::KwbTrace;

constexpr char kCacheFull[] = "Cache reached its maximum size.";

void TraceStep(const char* function, std::string_view text) {
    KwbTrace("[%s:%d] [CWebSecCustomCache::%s()] %s", KWB_HERE, function, kwb::MaskUrlPasswords(text).c_str());
}

void TraceLine(const char* what, std::string_view line) {
    // Called for each line, so the text is formatted only when tracing is on.
    if (kwb::IsTracing()) TraceStep("ProcessUrlLine", FormatString("%s [%.*s]", what, KWB_SV(line)));
}

[[noreturn]] void Refuse(const char* function, const char* fault, std::string_view text) {
    const std::string error = FormatString("%s [%.*s].", fault, KWB_SV(text));
    TraceStep(function, error);
    throw ListLineError(error);
}

constexpr char kBadExpression[] = "Regular expression does not comply with PCRE";

[[noreturn]] void RefuseExpression(const char* function, std::string_view expression) {
    TraceStep(function, FormatString("Regular expression not comply to PCRE [%.*s].", KWB_SV(expression)));
    throw ListLineError(FormatString("%s [%.*s].", kBadExpression, KWB_SV(expression)));
}

// PCRE2 took it, but it would take more than a pattern may.
[[noreturn]] void RefuseLargeExpression(const char* function, std::string_view expression) {
    const std::string error = FormatString("Regular expression compiles to more than %zu bytes [%.*s].",
                                           kwb::CPCRE::kMaxCompiledSize, KWB_SV(expression));
    TraceStep(function, error);
    throw ListLineError(error);
}

bool IsBareHost(std::string_view domain) try {
    // The host must equal the whole text. Anything that the parser does not count as part of the
    // host, such as a port, makes the two differ.
    return kwb::CNewUrlParser(domain).GetRawHost() == domain;
} catch (const kwb::CUrlException&) {
    return false;
}

struct DomainExpression {
    std::string_view domain;
    std::string_view expression;
};

// A text without a slash is both.
DomainExpression SplitDomainExpression(std::string_view text, const char* caller) {
    // Only the first slash separates: "example.com/a/b" gives the domain "example.com" and the
    // expression "a/b". A text without a slash gets here only from a deletion, since the insertion
    // refuses it beforehand.
    const size_t slash = text.find('/');
    const std::string_view domain = text.substr(0, slash);
    if (!IsBareHost(domain)) Refuse(caller, "Illegal domain name", domain);
    return {domain, slash == text.npos ? text : text.substr(slash + 1)};
}

}  // namespace

std::optional<std::string> ListEditor::ProcessUrlLine(std::string_view line) {
    line = kwb::UpToNul(line);
    TraceLine("Processing line:", line);
    const ListFields fields = SplitListLine(line);
    // The categories may be missing; only the command and the target are required.
    if (fields.command.empty() || fields.target.empty()) {
        KwbTrace("CWebSecCustomCache::ProcessUrlLine(): cannot process line: [%s]",
                 kwb::MaskUrlPasswords(line).c_str());
        return FormatString("Failed to process line [%.*s]. Illegal format.", KWB_SV(line));
    }

    // Opens the error text and follows the progress of the line: a bad command or category is a
    // parse failure, whatever goes wrong later a processing failure.
    const char* failure = "Failed to parse line";
    try {
        const ListCommand command = ParseCommand(fields.command);
        Categories ids = ParseCategories(fields.categories, scope_);
        failure = "Cannot process line:";
        // An insertion without categories is stored under kNoCategory, because an entry or
        // expression with an empty set counts as empty and would be removed. A deletion passes the
        // empty set on.
        if (command.inserts && ids.empty()) ids = {kNoCategory};
        command.inserts ? Insert(command, fields.target, ids) : Delete(command, fields.target, ids);
    } catch (const ListLineError& reason) {
        std::string error = FormatString("%s [%.*s]. %s", failure, KWB_SV(line), reason.what());
        TraceStep(__func__, error);
        return error;
    }
    TraceLine("Successfully processed line", line);
    return std::nullopt;
}

void ListEditor::Insert(const ListCommand& command, std::string_view target, const Categories& ids) {
    switch (command.kind) {
        case TargetKind::Url:
            return InsertUrl(target, ids);
        case TargetKind::DomainExpression:
            return InsertDomainWithExpression(target, ids);
        case TargetKind::PartExpression:
            return InsertExpression(command.part, target, ids);
    }
}

void ListEditor::InsertUrl(std::string_view url, const Categories& ids) {
    const std::optional<std::string> key = KeyOf(url, __func__);
    if (!key) throw ListLineError(map_.IsFull() ? kCacheFull : FormatString("Illegal URL [%.*s].", KWB_SV(url)));

    // Looked up before the test for space, so a full map still accepts more categories for a key
    // it already holds.
    if (CustomUrlMap::Entry* const entry = map_.Find(*key)) return MergeCategories(entry->categories, ids);
    // With room for 1000 entries, Capacity is 1005 and the map is full at 1000 keys. Keys of
    // domain expressions count here but are never refused, so Count can exceed Capacity.
    if (map_.IsFull()) {
        TraceStep("Insert", FormatString("Cache reached its maximum size %zu, %.*s URL will not be inserted",
                                         map_.Capacity(), KWB_SV(url)));
        throw ListLineError(kCacheFull);
    }
    map_.FindOrAdd(*key).categories = ids;
}

void ListEditor::InsertExpression(UrlPart part, std::string_view expression, const Categories& ids) {
    kwb::CRefCount<const CPCRERuleAct> act;
    try {
        act = map_.ExpressionsOf(part).Insert(expression, ids);
    } catch (const kwb::CPCREException& error) {
        RefuseInsertedExpression(__func__, expression, error);
    }
    // Charged after the insertion, with the act as it now stands. The handler above must not
    // return, or act would be null here.
    ChargeExpression(*act);
}

// The capacity is for URLs alone.
void ListEditor::InsertDomainWithExpression(std::string_view text, const Categories& ids) {
    if (!kwb::Contains(text, '/')) Refuse(__func__, "Illegal format for domain/regex", text);
    const auto [domain, expression] = SplitDomainExpression(text, __func__);
    // Catches "example.com/", where nothing follows the slash.
    if (expression.empty()) Refuse(__func__, "Empty regular expression for domain", domain);

    kwb::CRefCount<const CPCRERuleAct> act;
    try {
        act = map_.FindOrAdd(domain).expressions.Insert(expression, ids);
    } catch (const kwb::CPCREException& error) {
        // FindOrAdd may have created the entry just before the pattern failed. This takes it away
        // again, while an entry that already had content stays.
        map_.RemoveIfEmpty(domain);
        RefuseInsertedExpression(__func__, expression, error);
    }
    ChargeExpression(*act);
}

void ListEditor::RefuseInsertedExpression(const char* function, std::string_view expression,
                                          const kwb::CPCREException& error) {
    // A compiled size of 0 means that the pattern did not compile at all. Otherwise it compiled
    // but was too large, and only that case is counted. Both paths throw, and the callers rely on
    // it.
    if (error.CompiledSize() == 0) RefuseExpression(function, expression);
    ++expressionsTooLarge_;
    RefuseLargeExpression(function, expression);
}

void ListEditor::Delete(const ListCommand& command, std::string_view target, const Categories& ids) {
    switch (command.kind) {
        case TargetKind::Url:
            return DeleteUrl(target, ids);
        case TargetKind::DomainExpression:
            return DeleteDomainWithExpression(target, ids);
        case TargetKind::PartExpression:
            return DeleteExpression(command.part, target, ids);
    }
}

void ListEditor::DeleteUrl(std::string_view url, const Categories& ids) {
    const std::optional<std::string> key = KeyOf(url, __func__);
    if (!key) throw ListLineError("");

    // A URL that the map does not hold is no error. The entry goes only if it has neither
    // categories nor expressions left.
    if (CustomUrlMap::Entry* const entry = map_.Find(*key)) SubtractCategories(entry->categories, ids, scope_);
    map_.RemoveIfEmpty(*key);
}

void ListEditor::DeleteExpression(UrlPart part, std::string_view expression, const Categories& ids) try {
    map_.ExpressionsOf(part).Delete(expression, ids, scope_);
} catch (const kwb::CPCREException&) {
    RefuseExpression(__func__, expression);
}

void ListEditor::DeleteDomainWithExpression(std::string_view text, const Categories& ids) {
    const auto [domain, expression] = SplitDomainExpression(text, __func__);
    // Stands in for a domain that has no entry, so that its pattern is still compiled and a
    // mistyped one refused, without adding a key to the map.
    ExpressionList none;
    CustomUrlMap::Entry* const entry = map_.Find(domain);
    try {
        (entry ? entry->expressions : none).Delete(expression, ids, scope_);
    } catch (const kwb::CPCREException&) {
        Refuse(__func__, kBadExpression, expression);
    }
    map_.RemoveIfEmpty(domain);
}

// The expression stays: the list is read no further, and what it has said so far stands, as when it cannot be read to
// its end. An expression that the map held before the list is charged too, so that a list refused and read again over
// what it left, as a delta is, meets its bound at the same line rather than a bound further on each time.
void ListEditor::ChargeExpression(const CPCRERuleAct& act) {
    // The address of the compiled form is the key, so an act that shares one already charged costs
    // nothing more. The map also holds a reference to it; if the form were freed, a new one could
    // get the same address and go uncharged.
    if (!chargedPatterns_.try_emplace(act.Compiled().Get(), act.Compiled()).second) return;
    listExpressionBytes_ += act.GetMemorySize();
    // A list that takes exactly the bound is still accepted.
    if (listExpressionBytes_ <= MostExpressionBytes()) return;
    throw ListTooLarge(FormatString("its %zu expressions take %llu bytes compiled, more than %llu",
                                    chargedPatterns_.size(), static_cast<unsigned long long>(listExpressionBytes_),
                                    static_cast<unsigned long long>(MostExpressionBytes())));
}

// Insertion and deletion both get their key here, and it is the normalized URL that an exact
// lookup tries; a change on one side alone would make stored URLs unfindable. The caller's name is
// passed in so that the trace shows the operation.
std::optional<std::string> ListEditor::KeyOf(std::string_view url, const char* caller) const try {
    return CWebSecUrlParser(url, tlds_).GetNormalizedUrl();
} catch (const kwb::CUrlException&) {
    TraceStep(caller, FormatString("Illegal URL: [%.*s]", KWB_SV(url)));
    return std::nullopt;
}

}  // namespace VORNSDK

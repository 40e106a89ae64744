#pragma once

#include <stdexcept>
#include <string_view>

#include "url/custom/category_validator.hpp"

namespace VORNSDK {

// Says, for the author of a list, why a line was refused.
class ListLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TargetKind {
    Url,
    DomainExpression,  // "domain/expression"
    PartExpression,    // an expression for one part of every URL
};

// In the order in which a lookup matches them.
enum class UrlPart { Domain, Query, Host, Path, FullUrl };

struct ListCommand {
    bool inserts = true;
    TargetKind kind = TargetKind::Url;
    UrlPart part = UrlPart::FullUrl;  // of a PartExpression
};

// Views into the line, trimmed. A missing field is empty.
struct ListFields {
    std::string_view command;
    std::string_view target;
    std::string_view categories;
};

// Each tab ends a field, so two in a row enclose an empty one; what follows a third tab is ignored. Quotes mean
// nothing, as an expression may well hold a single one.
ListFields SplitListLine(std::string_view line);

// Both throw ListLineError.
ListCommand ParseCommand(std::string_view text);
Categories ParseCategories(std::string_view text, CategoryScope scope);

}  // namespace VORNSDK

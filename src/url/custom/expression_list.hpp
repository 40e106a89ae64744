#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "url/custom/category_validator.hpp"
#include "url/model/url_rules.hpp"

namespace VORNSDK {

// Regular expressions, each with the categories of what it matches. A copy shares only immutable acts, so it
// can be edited while the original is being matched.
class ExpressionList {
public:
    // Both throw CPCREException for a pattern that does not compile, and then change nothing. Insert returns the
    // expression as it now stands, new or held.
    kwb::CRefCount<const CPCRERuleAct> Insert(std::string_view pattern, const Categories& ids);
    void Delete(std::string_view pattern, const Categories& ids, CategoryScope scope);

    bool IsEmpty() const { return expressions_.empty(); }

    // Merges the categories of every expression that matches into `categories`.
    void Match(std::string_view text, Categories& categories) const;

    // Appends a line for each expression, the oldest first.
    void Dump(std::string& text) const;

private:
    struct Expression {
        kwb::CRefCount<const CPCRERuleAct> act;
        uint32_t serial;
    };

    std::map<std::string, Expression, std::less<>> expressions_;
    uint32_t nextSerial_ = 0;
};

}  // namespace VORNSDK

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/text/header_iterator.hpp"

namespace kwb {

// Owns a text of "Name: value" lines: mail and HTTP headers, the Center's settings, rule-set replies.
// Every change of the text invalidates its iterators.
class CHeaderBlock {
public:
    // How inserted lines end. `Detect` follows the first line of the text last set.
    enum class LineEnd { CrLf, Lf, Detect };
    // `AtBlankLine` drops what follows the first empty line, and adds an empty line to a text that has none.
    enum class Cut { No, AtBlankLine };
    enum class Occurrence { First, All };

    CHeaderBlock() = default;
    explicit CHeaderBlock(LineEnd lineEnd);
    explicit CHeaderBlock(std::string_view text, Cut cut = Cut::No, LineEnd lineEnd = LineEnd::CrLf);

    void SetText(std::string_view text, Cut cut = Cut::No);
    void Clear() { text_.clear(); }
    const std::string& Text() const { return text_; }
    bool IsEmpty() const { return text_.empty(); }

    CHeaderIterator begin() const { return CHeaderIterator(text_); }
    CHeaderIterator end() const { return {}; }

    // Lookups ignore ASCII case. See CHeaderIterator::GetValue() for what a value is.
    CHeaderIterator Find(std::string_view name) const { return begin().Find(name); }
    bool Has(std::string_view name) const { return !Find(name).AtEnd(); }
    std::optional<std::string> GetValue(std::string_view name) const { return FindHeaderValue(text_, name); }
    // The values of all headers of that name, in order.
    std::vector<std::string> GetValues(std::string_view name) const;

    // Names and values are written exactly as given.
    // Adds a header after the last one, in front of the empty line that ends the block.
    void Append(std::string_view name, std::string_view value);
    // Replaces the first header of that name in place, or appends one.
    void SetHeader(std::string_view name, std::string_view value);
    void RemoveHeader(std::string_view name, Occurrence occurrence = Occurrence::First);

private:
    std::string_view LineEndText() const { return crlf_ ? "\r\n" : "\n"; }
    std::string MakeLine(std::string_view name, std::string_view value) const;
    size_t OffsetOf(std::string_view header) const { return static_cast<size_t>(header.data() - text_.data()); }
    size_t EndOfHeaders() const;

    std::string text_;
    bool crlf_ = true;
    bool detect_ = false;
};

using CHeaderLines = CHeaderBlock;

// The length of `text` up to and including its first empty line; nothing when it has none.
std::optional<size_t> FindBlankLine(std::string_view text);

}  // namespace kwb

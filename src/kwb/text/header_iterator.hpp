#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwb {

// Where a walk over a block begins. Mail, HTTP, the Center's settings and rule records end their block at an empty
// first line. The attributes of a login answer, the rule-set list, a rule set's instance headers and the attachment
// results of the Center are read from their first line whatever it holds, so that one empty line in front of their
// headers is stepped over.
enum class BlockStart { AtFirstHeader, AtFirstLine };

// Stands on one header of a text of "Name: value" lines, which must outlive it unchanged. A line that begins with a
// blank or tab belongs to the header before it, and an empty line ends the walk; see BlockStart for the first line.
// It is its own value type, so that `for (const auto& header : block)` can call `header.GetName()`.
class CHeaderIterator {
public:
    // The end of every text.
    CHeaderIterator() = default;
    // The first header of `text`, which is not copied. An empty first line read `AtFirstLine` is a header without a
    // name or a value.
    explicit CHeaderIterator(std::string_view text, BlockStart start = BlockStart::AtFirstHeader);

    bool AtEnd() const { return rest_.empty(); }

    // The header as it stands in the text, with its continuation lines and line ends.
    std::string_view Raw() const;
    // The text before the colon (the whole line when it has none), without trailing blanks.
    std::string_view GetName() const;
    // The unfolded value: CRs dropped, lines joined with one blank, trailing blanks kept. A line that ends in ';' is
    // continued by the next one even when that is not indented. A line without a colon has the empty value.
    std::string GetValue() const;

    // Names are compared without regard to ASCII case, and blanks may stand before the colon.
    bool HasName(std::string_view name) const;
    // This header or the next one that has the name; the end when there is none.
    CHeaderIterator Find(std::string_view name) const;

    const CHeaderIterator& operator*() const { return *this; }
    CHeaderIterator& operator++();
    // Only iterators over one text can be compared.
    bool operator==(const CHeaderIterator& other) const { return rest_.size() == other.rest_.size(); }

private:
    std::string_view rest_;
};

// What GetValue makes of its lines, for readers that unfold such values themselves: whether the rest of a text after a
// line ends the block, and a line of a value as it is joined, without its CRs and its LF.
bool EndsHeaderBlock(std::string_view rest);
void AppendValueLine(std::string& value, std::string_view line);

// The value of the first header of that name in `text`.
std::optional<std::string> FindHeaderValue(std::string_view text, std::string_view name,
                                           BlockStart start = BlockStart::AtFirstHeader);

}  // namespace kwb

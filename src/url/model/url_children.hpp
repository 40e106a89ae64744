#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "settings/ext/websec_ex_settings.hpp"
#include "url/key/websec_url_parser.hpp"
#include "url/model/url_record.hpp"

namespace VORNSDK {

using ChildList = std::vector<kwb::CRefCount<const CUrlCatChild>>;

struct ChildMatch {
    const CUrlCatChild* child;  // Lives as long as the children.
    bool conclusive;            // False when the search met a key that goes on where a tried one ends.
};

// The children of one family, indexed by key. Immutable.
class CUrlCatChildren {
public:
    explicit CUrlCatChildren(ChildList children);

    // In the order of their arrival.
    const ChildList& All() const { return children_; }

    // The child named by the first rung of the ladder that names one. Rungs deeper than the URL are passed over.
    std::optional<ChildMatch> FindChild(const CWebSecUrlParser& url, std::span<const UrlDisassembly> ladder) const;

private:
    struct IndexEntry {
        std::string_view key;
        size_t position;

        auto operator<=>(const IndexEntry&) const = default;
    };
    using Entries = std::span<const IndexEntry>;

    static size_t ChooseAmongRepeats(Entries repeats, Entries longer);

    const ChildList children_;
    std::vector<IndexEntry> index_;  // Sorted.
};

}  // namespace VORNSDK

#include "url/model/url_children.hpp"

#include <algorithm>

namespace VORNSDK {
namespace {

bool Reaches(int32_t depth, int32_t tokens) { return depth == KeyDepth::kAll || depth <= tokens; }

}  // namespace

CUrlCatChildren::CUrlCatChildren(ChildList children) : children_(std::move(children)) {
    index_.reserve(children_.size());
    for (const auto& child : children_) index_.push_back({child->GetKey(), index_.size()});
    std::ranges::sort(index_);
}

std::optional<ChildMatch> CUrlCatChildren::FindChild(const CWebSecUrlParser& url,
                                                     std::span<const UrlDisassembly> ladder) const {
    bool metLongerKey = false;
    for (const auto [subDomainDepth, pathDepth] : ladder) {
        if (!Reaches(subDomainDepth, url.GetHostTokenCount()) || !Reaches(pathDepth, url.GetPathTokenCount())) continue;
        const std::string key = FormatKey(url.BuildKeyVariant({subDomainDepth, pathDepth}));
        const auto beginsWithKey = [&](const IndexEntry& entry) { return entry.key.starts_with(key); };

        const Entries equal(std::ranges::lower_bound(index_, std::string_view(key), {}, &IndexEntry::key),
                            std::ranges::upper_bound(index_, std::string_view(key), {}, &IndexEntry::key));
        const Entries behind(equal.data() + equal.size(), index_.data() + index_.size());
        const Entries longer(behind.begin(), std::ranges::partition_point(behind, beginsWithKey));
        if (!equal.empty()) {
            const bool takeFirst = equal.size() == 1 || metLongerKey;
            const size_t position = takeFirst ? equal.front().position : ChooseAmongRepeats(equal, longer);
            return ChildMatch{.child = children_[position].Get(), .conclusive = !metLongerKey && longer.empty()};
        }
        metLongerKey = metLongerKey || !longer.empty();
    }
    return std::nullopt;
}

// An update may add a key that is there already. The later child wins, unless a longer key has arrived before it.
size_t CUrlCatChildren::ChooseAmongRepeats(Entries repeats, Entries longer) {
    if (longer.empty()) return repeats.back().position;
    const size_t firstLonger = std::ranges::min(longer, {}, &IndexEntry::position).position;
    const auto tooLate = std::ranges::upper_bound(repeats.subspan(1), firstLonger, {}, &IndexEntry::position);
    return std::prev(tooLate)->position;
}

}  // namespace VORNSDK

#include "url/model/url_children.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// Each child is a form byte, then its key: whole, after a 32-bit length; or below the parent, as the 16-bit length
// and text of its sub-domain, its 16-bit port, and the 16-bit length and text of its path. Then come a 16-bit count
// and the 16-bit categories. Numbers are in the order of the machine, since the store never leaves the process.
namespace VORNSDK {
namespace {

enum Form : uint8_t { kWhole = 0, kBelowParent = 1 };

template <class Number>
Number NumberAt(const char* bytes) {
    Number value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// The first of the positions, as long as `holds` of them.
template <class Holds>
std::span<const ChildPosition> Leading(std::span<const ChildPosition> positions, Holds holds) {
    return positions.first(std::ranges::partition_point(positions, holds) - positions.begin());
}

// Likewise, for a run that is usually short: it is found by steps that double.
template <class Holds>
std::span<const ChildPosition> LeadingRun(std::span<const ChildPosition> positions, Holds holds) {
    size_t held = 0;
    size_t step = 1;
    for (; held + step <= positions.size() && holds(positions[held + step - 1]); step *= 2) held += step;
    // Before the one that failed, or the end.
    const size_t unknown = std::min(step - 1, positions.size() - held);
    return positions.first(held + Leading(positions.subspan(held, unknown), holds).size());
}

bool Reaches(int32_t depth, int32_t tokens) { return depth == KeyDepth::kAll || depth <= tokens; }

}  // namespace

struct CUrlCatChildren::Fields {
    Form form;
    std::string_view first;  // The whole key, or the sub-domain.
    uint16_t port;
    std::string_view path;
    const char* categories;  // After their count.
    uint16_t categoryCount;

    ChildPosition End(const std::string& arena) const {
        return static_cast<ChildPosition>(categories + 2 * size_t{categoryCount} - arena.data());
    }
};

CUrlCatChildren::CUrlCatChildren(std::string_view parentKey) : parentKey_(parentKey) {
    const ChildKey::ParentPieces pieces(parentKey_);
    parentHostLength_ = pieces.host.size();
    parentHasPort_ = pieces.hasPort;
}

inline CUrlCatChildren::Fields CUrlCatChildren::Read(ChildPosition position) const {
    const char* at = arena_.data() + position;
    const auto text = [&]<class Length>(Length) {
        const size_t length = NumberAt<Length>(at);
        at += sizeof(Length) + length;
        return std::string_view(at - length, length);
    };
    Fields fields{.form = Form(*at++)};
    if (fields.form == kWhole) {
        fields.first = text(uint32_t{});
        fields.port = 0;
    } else {
        fields.first = text(uint16_t{});
        fields.port = NumberAt<uint16_t>(at);
        at += sizeof(uint16_t);
        fields.path = text(uint16_t{});
    }
    fields.categoryCount = NumberAt<uint16_t>(at);
    fields.categories = at + sizeof(uint16_t);
    return fields;
}

inline ChildKey CUrlCatChildren::KeyOf(const Fields& fields) const {
    if (fields.form == kWhole) return ChildKey(fields.first);
    return ChildKey(fields.first, fields.port, fields.path, {parentKey_, parentHostLength_, parentHasPort_});
}

inline ChildKey CUrlCatChildren::KeyAt(ChildPosition position) const { return KeyOf(Read(position)); }

// Most children below the parent are told apart by their sub-domain alone.
inline int CUrlCatChildren::CompareAt(ChildPosition position, std::string_view text) const {
    const char* const at = arena_.data() + position;
    if (Form(*at) == kBelowParent) {
        const size_t length = NumberAt<uint16_t>(at + 1);
        if (const int order = CompareBytes(at + 3, text.data(), std::min(length, text.size())); order != 0) {
            return order;
        }
        if (length > text.size()) return 1;
    }
    return KeyAt(position).Compare(text);
}

ChildPosition CUrlCatChildren::End(ChildPosition position) const { return Read(position).End(arena_); }

uint64_t CUrlCatChildren::WholeKeySize() const {
    uint64_t size = 0;
    ForEach([&](const ChildView& child) {
        const Fields fields = Read(child.Position());
        size += WholeKeyEntrySize(KeyOf(fields).size(), fields.categoryCount);
    });
    return size;
}

// Children often arrive in the order of their keys, or all with one key; their index is then in order already.
void CUrlCatChildren::SortIndex() {
    const auto before = [this](ChildPosition left, ChildPosition right) {
        const int order = KeyAt(left).Compare(KeyAt(right));
        return order != 0 ? order < 0 : left < right;
    };
    if (!std::ranges::is_sorted(index_, before)) std::ranges::sort(index_, before);
}

std::span<const ChildPosition> CUrlCatChildren::WithKey(const ChildKey& key) const {
    const Positions fromKey =
        Positions(index_).subspan(Leading(index_, [&](auto at) { return KeyAt(at).Compare(key) < 0; }).size());
    return LeadingRun(fromKey, [&](auto at) { return KeyAt(at).Compare(key) == 0; });
}

std::optional<ChildMatch> CUrlCatChildren::FindChild(const CWebSecUrlParser& url,
                                                     std::span<const UrlDisassembly> ladder) const {
    // Every family of a preloaded cache file has a store, most of them an empty one.
    if (index_.empty()) return std::nullopt;
    bool metLongerKey = false;
    std::string key;
    for (const auto [subDomainDepth, pathDepth] : ladder) {
        if (!Reaches(subDomainDepth, url.GetHostTokenCount()) || !Reaches(pathDepth, url.GetPathTokenCount())) continue;
        FormatKeyInto(key, url.BuildKeyVariant({subDomainDepth, pathDepth}));

        const Positions fromKey =
            Positions(index_).subspan(Leading(index_, [&](auto at) { return CompareAt(at, key) < 0; }).size());
        const Positions equal = LeadingRun(fromKey, [&](auto at) { return CompareAt(at, key) == 0; });
        const Positions behind = fromKey.subspan(equal.size());
        const Positions longer = LeadingRun(behind, [&](auto at) { return KeyAt(at).StartsWith(key); });
        if (!equal.empty()) {
            const bool takeFirst = equal.size() == 1 || metLongerKey;
            const ChildPosition position = takeFirst ? equal.front() : ChooseAmongRepeats(equal, longer);
            return ChildMatch{.child = At(position).MakeRecord(), .conclusive = !metLongerKey && longer.empty()};
        }
        metLongerKey = metLongerKey || !longer.empty();
    }
    return std::nullopt;
}

// An update may add a key that is there already. The later child wins, unless a longer key has arrived before it.
ChildPosition CUrlCatChildren::ChooseAmongRepeats(Positions repeats, Positions longer) {
    if (longer.empty()) return repeats.back();
    const ChildPosition firstLonger = std::ranges::min(longer);
    return *std::prev(std::ranges::upper_bound(repeats.subspan(1), firstLonger));
}

ChildKey ChildView::Key() const { return store_->KeyAt(position_); }

Categories ChildView::GetCategories() const {
    const CUrlCatChildren::Fields fields = store_->Read(position_);
    Categories categories(fields.categoryCount);
    for (size_t i = 0; i < categories.size(); ++i) categories[i] = NumberAt<CategoryId>(fields.categories + 2 * i);
    return categories;
}

uint64_t ChildView::GetMemorySize() const {
    const CUrlCatChildren::Fields fields = store_->Read(position_);
    return CUrlCatInternal::MemorySizeOf(fields.categoryCount, store_->KeyOf(fields).size());
}

kwb::CRefCount<const CUrlCatChild> ChildView::MakeRecord() const {
    return kwb::MakeRef<CUrlCatChild>(Key().Text(), GetCategories());
}

CUrlCatChildren::Builder::Builder(std::string_view parentKey) : store_(new CUrlCatChildren(parentKey)) {}

void CUrlCatChildren::Builder::Reserve(size_t children, size_t bytes) {
    store_->index_.reserve(children);
    store_->arena_.reserve(bytes);
}

void CUrlCatChildren::Builder::AddBelowParent(std::string_view subDomain, uint16_t port, std::string_view path,
                                              const Categories& categories) {
    Begin(kBelowParent, 3 * sizeof(uint16_t) + subDomain.size() + path.size() + CategoryBytes(categories.size()));
    AppendNumber(static_cast<uint16_t>(subDomain.size()));
    Append(subDomain);
    AppendNumber(port);
    AppendNumber(static_cast<uint16_t>(path.size()));
    Append(path);
    AppendCategories(categories);
}

// A key read whole, as a cache file gives it, that runs through the parent's key is kept in the pieces that the Center
// sends below a parent, so that a family takes what it took before it was saved. memmem() searches in linear time.
void CUrlCatChildren::Builder::Add(std::string_view key, const Categories& categories) {
    const std::string_view parent = store_->parentKey_;
    const void* found = parent.empty() ? nullptr : memmem(key.data(), key.size(), parent.data(), parent.size());
    if (found != nullptr) {
        const size_t at = static_cast<const char*>(found) - key.data();
        const std::string_view subDomain = key.substr(0, at == 0 ? 0 : at - 1);
        const std::string_view path = key.substr(at + parent.size());
        const bool belowParent = at == 0 || (at >= 2 && key[at - 1] == '.');
        if (belowParent && subDomain.size() <= UINT16_MAX && path.size() <= UINT16_MAX) {
            return AddBelowParent(subDomain, kwb::CNewUrlParser::kDefaultPort, path, categories);
        }
    }
    AddWhole(key, categories);
}

void CUrlCatChildren::Builder::AddWhole(std::string_view key, const Categories& categories) {
    Begin(kWhole, WholeKeyEntrySize(key.size(), categories.size()) - 1);
    AppendNumber(static_cast<uint32_t>(key.size()));
    Append(key);
    AppendCategories(categories);
}

void CUrlCatChildren::Builder::Add(const ChildView& child) {
    const CUrlCatChildren& from = *child.store_;
    if (from.parentKey_ != store_->parentKey_) return Add(child.Key().Text(), child.GetCategories());
    const size_t size = from.End(child.position_) - child.position_;
    Begin(from.arena_[child.position_], size - 1);
    Append(std::string_view(from.arena_).substr(child.position_ + 1, size - 1));
}

std::shared_ptr<const CUrlCatChildren> CUrlCatChildren::Builder::Finish() {
    // What was reserved for the rest of an answer may be far more than its children took.
    const auto fit = [](auto& items) {
        if (items.capacity() > items.size() + items.size() / 4) items.shrink_to_fit();
    };
    fit(store_->arena_);
    fit(store_->index_);
    store_->SortIndex();
    return std::move(store_);
}

void CUrlCatChildren::Builder::Begin(uint8_t form, size_t restSize) {
    if (store_->arena_.size() + 1 + restSize > kMaxBytes) throw std::bad_alloc();
    store_->index_.push_back(static_cast<ChildPosition>(store_->arena_.size()));
    store_->arena_ += static_cast<char>(form);
}

void CUrlCatChildren::Builder::Append(std::string_view bytes) { store_->arena_ += bytes; }

void CUrlCatChildren::Builder::AppendCategories(const Categories& categories) {
    AppendNumber(static_cast<uint16_t>(categories.size()));
    for (const CategoryId id : categories) AppendNumber(id);
}

template <class Number>
void CUrlCatChildren::Builder::AppendNumber(Number value) {
    store_->arena_.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace VORNSDK

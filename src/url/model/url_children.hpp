#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ext/websec_ex_settings.hpp"
#include "url/key/websec_url_parser.hpp"
#include "url/model/child_key.hpp"
#include "url/model/url_record.hpp"

namespace VORNSDK {

class CUrlCatChildren;

// Where a child arrived in its family: a later child has a greater one.
using ChildPosition = uint32_t;

// One child of a family, read from the family's store. Lives as long as the store.
class ChildView {
public:
    ChildKey Key() const;
    Categories GetCategories() const;
    // What a record of it is charged.
    uint64_t GetMemorySize() const;
    // A record of its own, for an answer that outlives the family.
    kwb::CRefCount<const CUrlCatChild> MakeRecord() const;

    ChildPosition Position() const { return position_; }

private:
    friend class CUrlCatChildren;
    ChildView(const CUrlCatChildren& store, ChildPosition position) : store_(&store), position_(position) {}

    const CUrlCatChildren* store_;
    ChildPosition position_;
};

struct ChildMatch {
    kwb::CRefCount<const CUrlCatChild> child;
    bool conclusive;  // False when the search met a key that goes on where a tried one ends.
};

// The children of one family, indexed by key. Immutable once built. A family may have millions of children of a
// dozen bytes each on the wire, so they share one block of memory, and none repeats its parent's key.
class CUrlCatChildren {
public:
    class Builder;

    // The most bytes that one store holds, since its positions are 32 bits wide. A store that would grow past it
    // throws std::bad_alloc.
    static constexpr uint64_t kMaxBytes = std::numeric_limits<ChildPosition>::max();

    size_t Count() const { return index_.size(); }
    // What the store would take with every key held whole, as the cache file holds them.
    uint64_t WholeKeySize() const;

    // In the order of their arrival.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (ChildPosition position = 0; position < arena_.size(); position = End(position)) {
            visit(ChildView(*this, position));
        }
    }
    ChildView At(ChildPosition position) const { return ChildView(*this, position); }

    // The children with this key, in the order of their arrival.
    std::span<const ChildPosition> WithKey(const ChildKey& key) const;

    // The child named by the first rung of the ladder that names one. Rungs deeper than the URL are passed over.
    std::optional<ChildMatch> FindChild(const CWebSecUrlParser& url, std::span<const UrlDisassembly> ladder) const;

private:
    friend class ChildView;
    using Positions = std::span<const ChildPosition>;

    explicit CUrlCatChildren(std::string_view parentKey);

    struct Fields;
    // Inlined: lookups call them at every step of a search.
    [[gnu::always_inline]] inline Fields Read(ChildPosition position) const;
    [[gnu::always_inline]] inline ChildKey KeyOf(const Fields& fields) const;
    [[gnu::always_inline]] inline ChildKey KeyAt(ChildPosition position) const;
    [[gnu::always_inline]] inline int CompareAt(ChildPosition position, std::string_view text) const;
    ChildPosition End(ChildPosition position) const;
    static size_t CategoryBytes(size_t categoryCount) { return sizeof(uint16_t) * (1 + categoryCount); }
    // With its form byte.
    static size_t WholeKeyEntrySize(size_t keyLength, size_t categoryCount) {
        return 1 + sizeof(uint32_t) + keyLength + CategoryBytes(categoryCount);
    }
    void SortIndex();
    static ChildPosition ChooseAmongRepeats(Positions repeats, Positions longer);

    std::string parentKey_;
    size_t parentHostLength_;
    bool parentHasPort_;
    std::string arena_;                 // The children one after the other, each at its position.
    std::vector<ChildPosition> index_;  // Sorted by key, then by position.
};

// Fills a store. Keys below the parent are kept as the pieces that the Center sends.
class CUrlCatChildren::Builder {
public:
    explicit Builder(std::string_view parentKey);

    // Spares growing for what is to come.
    void Reserve(size_t children, size_t bytes);

    // The child that the Center names by its sub-domain, port and path below the parent.
    void AddBelowParent(std::string_view subDomain, uint16_t port, std::string_view path, const Categories& categories);
    // A child of a key of its own, kept in pieces where the key runs through the parent's.
    void Add(std::string_view key, const Categories& categories);
    void Add(const ChildView& child);

    // The builder is spent.
    std::shared_ptr<const CUrlCatChildren> Finish();

private:
    void AddWhole(std::string_view key, const Categories& categories);
    void Begin(uint8_t form, size_t restSize);
    void Append(std::string_view bytes);
    void AppendCategories(const Categories& categories);
    template <class Number>
    void AppendNumber(Number value);

    std::shared_ptr<CUrlCatChildren> store_;
};

}  // namespace VORNSDK

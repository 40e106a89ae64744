#include "url/model/parent_updates.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>

namespace VORNSDK {
namespace {

// On top of what the children take. Without a limit, a hundred changes to a large family would be charged more than
// the cache's whole budget.
constexpr uint64_t kMaxChargeForRemovals = 65536;

template <class List, class Action>
void ForEachWith(UpdateOperation wanted, const List& items, const std::vector<UpdateOperation>& operations,
                 Action action) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (operations[i] == wanted) action(items[i]);
    }
}

// The update's children, each with its operation.
class Changes {
public:
    Changes(const CUrlCatChildren& children, const std::vector<UpdateOperation>& operations)
        : children_(children), operations_(operations) {
        positions_.reserve(children.Count());
        children.ForEach([&](const ChildView& child) { positions_.push_back(child.Position()); });
    }

    const CUrlCatChildren& Children() const { return children_; }

    template <class Action>
    void ForEachWith(UpdateOperation wanted, Action action) const {
        VORNSDK::ForEachWith(wanted, positions_, operations_, [&](auto at) { action(children_.At(at)); });
    }

    UpdateOperation OperationAt(ChildPosition position) const {
        return operations_[std::ranges::lower_bound(positions_, position) - positions_.begin()];
    }

private:
    const CUrlCatChildren& children_;
    const std::vector<UpdateOperation>& operations_;
    std::vector<ChildPosition> positions_;  // In the order of arrival.
};

// Removes by key without searching the list. Among children of one key, the held ones go first, then those that
// replacements have appended, in the order of their arrival; so each key only needs to count how many have gone.
class ChildEditor {
public:
    ChildEditor(const CUrlCatChildren* held, const Changes& changes) : held_(held), changes_(changes) {
        if (held_) held_->ForEach([&](const ChildView& child) { memorySize_ += child.GetMemorySize(); });
    }

    // A child of the update.
    void Append(const ChildView& child) {
        appended_.push_back(child.Position());
        memorySize_ += child.GetMemorySize();
        if (changes_.OperationAt(child.Position()) == UpdateOperation::Replace) replacing_ = child.Position();
    }

    // The first with the key of this child of the update.
    void Remove(const ChildView& child) {
        const ChildKey key = child.Key();
        const auto any = [](ChildPosition) { return true; };
        if (held_ && Take(*held_, held_->WithKey(key), kNoLimit, any, removedHeld_)) return;
        if (!replacing_) return;
        const auto replaces = [&](ChildPosition at) { return changes_.OperationAt(at) == UpdateOperation::Replace; };
        Take(changes_.Children(), changes_.Children().WithKey(key), *replacing_, replaces, removedAppended_);
    }

    uint64_t MemorySize() const { return memorySize_; }

    std::shared_ptr<const CUrlCatChildren> Finish(std::string_view parentKey) {
        std::ranges::sort(removedHeld_);
        std::ranges::sort(removedAppended_);
        CUrlCatChildren::Builder merged(parentKey);
        auto removed = removedHeld_.begin();
        if (held_) {
            held_->ForEach([&](const ChildView& child) {
                if (removed != removedHeld_.end() && *removed == child.Position()) {
                    ++removed;
                } else {
                    merged.Add(child);
                }
            });
        }
        for (const ChildPosition at : appended_) {
            if (!std::ranges::binary_search(removedAppended_, at)) merged.Add(changes_.Children().At(at));
        }
        return merged.Finish();
    }

private:
    static constexpr ChildPosition kNoLimit = std::numeric_limits<ChildPosition>::max();

    // Takes the first of the candidates up to `limit` that `isThere`; those that are not will never be there again.
    template <class IsThere>
    bool Take(const CUrlCatChildren& store, std::span<const ChildPosition> candidates, ChildPosition limit,
              IsThere isThere, std::vector<ChildPosition>& removed) {
        if (candidates.empty()) return false;
        for (size_t& gone = gone_[candidates.data()]; gone < candidates.size() && candidates[gone] <= limit; ++gone) {
            const ChildPosition at = candidates[gone];
            if (!isThere(at)) continue;
            removed.push_back(at);
            memorySize_ -= store.At(at).GetMemorySize();
            ++gone;
            return true;
        }
        return false;
    }

    const CUrlCatChildren* const held_;
    const Changes& changes_;
    std::vector<ChildPosition> appended_;  // Of the update's children, in their new order.
    std::optional<ChildPosition> replacing_;
    std::vector<ChildPosition> removedHeld_;
    std::vector<ChildPosition> removedAppended_;
    std::unordered_map<const ChildPosition*, size_t> gone_;  // By the first child of a key.
    uint64_t memorySize_ = 0;
};

// Needs the merged rules. A merged family is charged not for its children but for each removal: the size of a list,
// and unless it has rules also that of the children that remain.
void MergeChildren(const CUrlParentUpdates& updates, const CUrlCatChildren* held, FamilyMembers& merged) {
    const Changes changes(*updates.parent->Children(), updates.childOperations);
    if (!held && changes.Children().Count() == 0) return;

    ChildEditor editor(held, changes);
    const auto add = [&](const ChildView& child) { editor.Append(child); };
    const auto remove = [&](const ChildView& child) {
        editor.Remove(child);
        merged.extraSize += kMemberListSize + (merged.rules ? 0 : editor.MemorySize());
    };
    if (held) {
        changes.ForEachWith(UpdateOperation::Delete, remove);
        changes.ForEachWith(UpdateOperation::Replace, [&](const ChildView& child) {
            remove(child);
            add(child);
        });
    }
    changes.ForEachWith(UpdateOperation::Add, add);
    merged.extraSize = std::min(merged.extraSize, editor.MemorySize() + kMaxChargeForRemovals);
    merged.children = editor.Finish(updates.parent->GetKey());
}

std::shared_ptr<const CPCRERuleInstance> MergeRules(const CUrlParentUpdates& updates, const CPCRERuleInstance* held) {
    const RuleActs& changes = updates.parent->Rules()->Acts();
    if (!held && changes.empty()) return nullptr;

    const auto merged = std::make_shared<CPCRERuleInstance>();
    const auto add = [&](const auto& act) { merged->AddRuleAct(act); };
    const auto remove = [&](const auto& act) { merged->RemoveRuleAct(act->GetPattern()); };
    if (held) {
        std::ranges::for_each(held->Acts(), add);
        ForEachWith(UpdateOperation::Delete, changes, updates.ruleOperations, remove);
        ForEachWith(UpdateOperation::Replace, changes, updates.ruleOperations, [&](const auto& act) {
            remove(act);
            add(act);
        });
    }
    ForEachWith(UpdateOperation::Add, changes, updates.ruleOperations, add);
    return merged;
}

}  // namespace

ParentRef Merge(const CUrlParentUpdates& updates, const CUrlCatParent& held) {
    FamilyMembers members{.rules = MergeRules(updates, held.Rules())};
    MergeChildren(updates, held.Children(), members);
    const CUrlCatParent& update = *updates.parent;
    return kwb::MakeRef<CUrlCatParent>(update.GetKey(), update.GetCategories(), update.GetValidity(), RecordFlags{},
                                       std::move(members));
}

}  // namespace VORNSDK

#include "url/model/parent_updates.hpp"

#include <algorithm>
#include <map>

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

// Removes by key without searching the list.
class ChildEditor {
public:
    void Add(const kwb::CRefCount<const CUrlCatChild>& child) {
        positions_.emplace(child->GetKey(), children_.size());
        children_.push_back(child);
        memorySize_ += child->GetMemorySize();
    }

    // The first with that key.
    void Remove(std::string_view key) {
        const auto found = positions_.lower_bound(key);
        if (found == positions_.end() || found->first != key) return;
        const auto child = std::move(children_[found->second]);
        positions_.erase(found);
        memorySize_ -= child->GetMemorySize();
    }

    uint64_t MemorySize() const { return memorySize_; }

    std::shared_ptr<const CUrlCatChildren> Finish() {
        std::erase(children_, nullptr);
        return std::make_shared<CUrlCatChildren>(std::move(children_));
    }

private:
    ChildList children_;  // Empty where one was removed.
    std::multimap<std::string_view, size_t> positions_;
    uint64_t memorySize_ = 0;
};

// Needs the merged rules. A merged family is charged not for its children but for each removal: the size of a list,
// and unless it has rules also that of the children that remain.
void MergeChildren(const CUrlParentUpdates& updates, const CUrlCatChildren* held, FamilyMembers& merged) {
    const ChildList& changes = updates.parent->Children()->All();
    if (!held && changes.empty()) return;

    ChildEditor editor;
    const auto add = [&](const auto& child) { editor.Add(child); };
    const auto remove = [&](const auto& child) {
        editor.Remove(child->GetKey());
        merged.extraSize += kMemberListSize + (merged.rules ? 0 : editor.MemorySize());
    };
    if (held) {
        std::ranges::for_each(held->All(), add);
        ForEachWith(UpdateOperation::Delete, changes, updates.childOperations, remove);
        ForEachWith(UpdateOperation::Replace, changes, updates.childOperations, [&](const auto& child) {
            remove(child);
            add(child);
        });
    }
    ForEachWith(UpdateOperation::Add, changes, updates.childOperations, add);
    merged.extraSize = std::min(merged.extraSize, editor.MemorySize() + kMaxChargeForRemovals);
    merged.children = editor.Finish();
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

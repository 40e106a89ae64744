#pragma once

#include <list>
#include <mutex>

#include "kwb/base/ref_count.hpp"

namespace kwb {

// The base of a T that can be in one CMTLinkedList at a time.
template <class T>
class CListMember : public CRefCountNumber {
private:
    template <class>
    friend class CMTLinkedList;

    const void* list_ = nullptr;
    typename std::list<CRefCount<T>>::iterator place_;
};

// A thread-safe list that holds a reference to each member and removes any of them in constant time. No member is
// destroyed while the list's lock is held.
template <class T>
class CMTLinkedList {
public:
    ~CMTLinkedList() { Clear(); }

    void PushBack(CRefCount<T> member) {
        const std::lock_guard lock(mutex_);
        Link(members_.end(), std::move(member));
    }

    void PushFront(CRefCount<T> member) {
        const std::lock_guard lock(mutex_);
        Link(members_.begin(), std::move(member));
    }

    // Empty when the list is.
    CRefCount<T> PopFront() {
        const std::lock_guard lock(mutex_);
        return members_.empty() ? nullptr : Unlink(*members_.front());
    }

    CRefCount<T> PopBack() {
        const std::lock_guard lock(mutex_);
        return members_.empty() ? nullptr : Unlink(*members_.back());
    }

    // Leaves alone, and returns empty for, an object that is not in this list.
    CRefCount<T> Remove(CListMember<T>& member) {
        const std::lock_guard lock(mutex_);
        return member.list_ == this ? Unlink(member) : nullptr;
    }

    void Clear() {
        while (PopBack()) {
        }
    }

    size_t Count() const {
        const std::lock_guard lock(mutex_);
        return members_.size();
    }

private:
    using Members = std::list<CRefCount<T>>;

    void Link(typename Members::iterator before, CRefCount<T> member) {
        CListMember<T>& link = *member;
        link.place_ = members_.insert(before, std::move(member));
        link.list_ = this;
    }

    CRefCount<T> Unlink(CListMember<T>& link) {
        CRefCount<T> member = std::move(*link.place_);
        members_.erase(link.place_);
        link.list_ = nullptr;
        return member;
    }

    mutable std::mutex mutex_;
    Members members_;
};

}  // namespace kwb

#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "kwb/base/ref_count.hpp"

namespace kwb {

class CRefCountPooledObject;

class CObjectPoolBase : public Virtual {
public:
    // Takes an object that nobody holds any more. False when there is no room for it.
    virtual bool Release(CRefCountPooledObject* object) noexcept = 0;
};

// A counted object whose last release takes it back to the pool that it came from, if it came from one.
class CRefCountPooledObject : private CRefCountNumber {
public:
    using CRefCountNumber::AddRef;

    CRefCountPooledObject() = default;
    CRefCountPooledObject(const CRefCountPooledObject&) : CRefCountPooledObject() {}
    CRefCountPooledObject& operator=(const CRefCountPooledObject&) { return *this; }

    void Release() const noexcept {
        if (!DropReference()) return;
        if (!pool_ || !pool_->Release(const_cast<CRefCountPooledObject*>(this))) Destroy();
    }

private:
    template <class T>
    friend class CObjectPool;

    CObjectPoolBase* pool_ = nullptr;
};

// Keeps up to `capacity` idle objects for reuse. Thread-safe; it must outlive the objects that it hands out.
template <class T>
class CObjectPool : public CObjectPoolBase {
public:
    explicit CObjectPool(size_t capacity) : capacity_(capacity) { idle_.reserve(capacity); }

    // A new object, or the one released last, after its Clear().
    CSmartPtr<T> Acquire() {
        CSmartPtr<T> object = TakeIdle();
        if (object) {
            object->Clear();
            return object;
        }
        object = MakeRef<T>();
        static_cast<CRefCountPooledObject&>(*object).pool_ = this;
        return object;
    }

private:
    bool Release(CRefCountPooledObject* object) noexcept override {
        const std::lock_guard lock(mutex_);
        if (idle_.size() >= capacity_) return false;
        idle_.emplace_back(static_cast<T*>(object));
        return true;
    }

    T* TakeIdle() {
        const std::lock_guard lock(mutex_);
        if (idle_.empty()) return nullptr;
        T* object = idle_.back().release();
        idle_.pop_back();
        return object;
    }

    const size_t capacity_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<T>> idle_;
};

}  // namespace kwb

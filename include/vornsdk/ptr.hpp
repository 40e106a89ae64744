#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace VORNSDK {

// Holds one reference to an object that counts its own: anything with AddRef and Release. Since the count lives in the
// object, a raw pointer can be adopted again at any time. Many threads may share the object, but not one CPtr.
template <class T>
class CPtr {
public:
    CPtr() = default;
    CPtr(std::nullptr_t) {}
    CPtr(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    CPtr(const CPtr& other) : CPtr(other.object_) {}
    CPtr(CPtr&& other) noexcept : object_(other.Detach()) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CPtr(CPtr<U> other) noexcept : object_(other.Detach()) {}

    ~CPtr() { Reset(); }

    CPtr& operator=(CPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Empties the pointer before it releases, as the object's destructor may reach back to the holder.
    void Reset() noexcept {
        if (T* object = Detach()) object->Release();
    }

    // Hands the reference over to the caller.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(object_, nullptr); }

    T* Get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    friend bool operator==(const CPtr& a, const CPtr& b) noexcept { return a.object_ == b.object_; }
    friend bool operator!=(const CPtr& a, const CPtr& b) noexcept { return a.object_ != b.object_; }

private:
    T* object_ = nullptr;
};

}  // namespace VORNSDK

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VORNSDK {

// An object identifier: the path to a node of a MIB, as a row of non-negative numbers. It never allocates.
class Oid {
public:
    static constexpr size_t kMaxComponents = 32;

    Oid() = default;
    // Of a longer row, the first kMaxComponents are kept.
    Oid(const int32_t* first, const int32_t* last) {
        std::for_each(first, last, [this](int32_t component) { Append(component); });
    }

    // A full OID stays as it is.
    void Append(int32_t component) {
        if (size_ < kMaxComponents) components_[size_++] = component;
    }

    size_t Size() const { return size_; }
    bool IsEmpty() const { return size_ == 0; }
    const int32_t* begin() const { return components_.data(); }
    const int32_t* end() const { return begin() + size_; }

    int32_t Front() const { return components_.front(); }
    Oid WithoutFirst(size_t count = 1) const { return {begin() + std::min(count, size_), end()}; }
    bool StartsWith(const Oid& prefix) const {
        return std::mismatch(prefix.begin(), prefix.end(), begin(), end()).first == prefix.end();
    }

    // The order of a walk through the tree: 2.5 comes before 2.10.
    friend bool operator<(const Oid& a, const Oid& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<int32_t, kMaxComponents> components_{};
    size_t size_ = 0;
};

// Reads dotted decimal. Characters other than digits and dots are skipped, and so are a dot at the end and everything
// after the 32nd component. None when a dot follows no digit or a component needs more than 31 bits.
inline std::optional<Oid> OidFromText(std::string_view text) {
    constexpr int64_t kNoDigitYet = -1;
    Oid oid;
    int64_t component = kNoDigitYet;
    for (const char c : text) {
        if (c == '.') {
            if (component == kNoDigitYet) return std::nullopt;
            oid.Append(static_cast<int32_t>(component));
            if (oid.Size() == Oid::kMaxComponents) return oid;
            component = kNoDigitYet;
        } else if (c >= '0' && c <= '9') {
            component = std::max<int64_t>(component, 0) * 10 + (c - '0');
            if (component > INT32_MAX) return std::nullopt;
        }
    }
    if (component != kNoDigitYet) oid.Append(static_cast<int32_t>(component));
    return oid;
}

inline std::string OidToText(const Oid& oid) {
    std::string text;
    for (const int32_t component : oid) text.append(text.empty() ? "" : ".").append(std::to_string(component));
    return text;
}

// The prefix alone when the two together have 32 components or more.
inline Oid OidConcat(Oid prefix, const Oid& tail) {
    if (prefix.Size() + tail.Size() >= Oid::kMaxComponents) return prefix;
    for (const int32_t component : tail) prefix.Append(component);
    return prefix;
}

}  // namespace VORNSDK

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace VORNSDK {

// One lookup value derived from a message. Two values are equal when their hashes and their lengths are.
class CFeatureText {
public:
    explicit CFeatureText(std::string text);
    // For a length other than the text's own.
    CFeatureText(std::string text, uint32_t length);
    // For a text that is a digest already, and so its own hash. The length carries whatever the sender likes.
    static CFeatureText Prehashed(std::string text, uint32_t length);

    const std::string& GetText() const { return text_; }
    uint32_t GetLength() const { return length_; }
    // The base64 of the text's MD5, 24 characters.
    const std::string& GetHash() const { return hash_; }

    bool operator==(const CFeatureText& other) const { return length_ == other.length_ && hash_ == other.hash_; }

private:
    CFeatureText() = default;

    std::string text_;
    std::string hash_;
    uint32_t length_ = 0;
};

// The distinct values of one feature kind, in the order in which they were added. Replies refer to them by position.
class CFeatureTextSet {
public:
    using value_type = CFeatureText;
    using const_iterator = std::vector<CFeatureText>::const_iterator;

    // False when an equal value is held already.
    bool Add(CFeatureText value);

    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const CFeatureText& operator[](size_t position) const { return values_[position]; }
    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }

private:
    std::vector<CFeatureText> values_;
    std::unordered_multimap<size_t, size_t> positionsByHash_;
};

}  // namespace VORNSDK

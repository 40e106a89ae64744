#include "url/model/child_key.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

#include "kwb/base/ascii.hpp"

namespace VORNSDK {
namespace {

// Walks pieces as if they were one text.
class PieceCursor {
public:
    explicit PieceCursor(std::span<const std::string_view> pieces) : pieces_(pieces) { Next(); }

    bool AtEnd() const { return chunk_.empty(); }
    std::string_view Chunk() const { return chunk_; }

    void Advance(size_t count) {
        chunk_.remove_prefix(count);
        if (chunk_.empty()) Next();
    }

private:
    void Next() {
        if (pieces_.empty()) return;
        chunk_ = pieces_.front();
        pieces_ = pieces_.subspan(1);
    }

    std::span<const std::string_view> pieces_;
    std::string_view chunk_;
};

}  // namespace

ChildKey::ParentPieces::ParentPieces(std::string_view key)
    : ParentPieces(key, std::min(key.find('/'), key.size()), kwb::Contains(key, ':')) {}

std::string_view ChildKey::PortText(uint16_t port) {
    port_[0] = ':';
    const auto written = std::to_chars(port_ + 1, port_ + sizeof(port_), port).ptr;
    return std::string_view(port_, written);
}

size_t ChildKey::size() const {
    size_t size = 0;
    for (uint8_t i = 0; i < count_; ++i) size += pieces_[i].size();
    return size;
}

std::string ChildKey::Text() const {
    std::string text;
    text.reserve(size());
    for (uint8_t i = 0; i < count_; ++i) text += pieces_[i];
    return text;
}

int ChildKey::Compare(std::string_view text) const {
    for (uint8_t i = 0; i < count_; ++i) {
        const std::string_view piece = pieces_[i];
        const size_t common = std::min(piece.size(), text.size());
        if (const int order = CompareBytes(piece.data(), text.data(), common); order != 0) return order;
        if (piece.size() > text.size()) return 1;
        text.remove_prefix(common);
    }
    return text.empty() ? 0 : -1;
}

int ChildKey::Compare(const ChildKey& other) const {
    PieceCursor a({pieces_, count_});
    PieceCursor b({other.pieces_, other.count_});
    while (!a.AtEnd() && !b.AtEnd()) {
        const size_t count = std::min(a.Chunk().size(), b.Chunk().size());
        if (const int order = CompareBytes(a.Chunk().data(), b.Chunk().data(), count); order != 0) return order;
        a.Advance(count);
        b.Advance(count);
    }
    return int{!a.AtEnd()} - int{!b.AtEnd()};
}

bool ChildKey::StartsWith(std::string_view text) const {
    for (uint8_t i = 0; i < count_; ++i) {
        const std::string_view piece = pieces_[i];
        const size_t common = std::min(piece.size(), text.size());
        if (CompareBytes(piece.data(), text.data(), common) != 0) return false;
        if (piece.size() >= text.size()) return true;
        text.remove_prefix(common);
    }
    return text.empty();
}

}  // namespace VORNSDK

#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "kwb/net/url_parser.hpp"

namespace VORNSDK {

// memcmp(), without a call for the short pieces that most keys are made of.
inline int CompareBytes(const char* left, const char* right, size_t count) {
    constexpr size_t kShort = 16;
    if (count >= kShort) return std::memcmp(left, right, count);
    for (size_t i = 0; i < count; ++i) {
        if (left[i] != right[i]) return static_cast<uint8_t>(left[i]) < static_cast<uint8_t>(right[i]) ? -1 : 1;
    }
    return 0;
}

// A child's key as the store of its family holds it: in pieces, of which the parent's key gives the middle ones, so
// that no child keeps a copy of its parent's key. Points into the store and into the parent's key; not copyable,
// since it may point into itself.
class ChildKey {
public:
    // The parent's key in the pieces that a child below it may take, with or without a port of its own.
    struct ParentPieces {
        std::string_view whole;
        std::string_view host;  // Up to the first slash,
        std::string_view path;  // and from it on.
        bool hasPort;

        explicit ParentPieces(std::string_view key);
        ParentPieces(std::string_view key, size_t hostLength, bool keyHasPort)
            : whole(key), host(key.substr(0, hostLength)), path(key.substr(hostLength)), hasPort(keyHasPort) {}
    };

    // A key that the store holds whole.
    explicit ChildKey(std::string_view whole) { Add(whole); }
    // The key of the child that the Center names by its sub-domain, port and path below the parent.
    ChildKey(std::string_view subDomain, uint16_t port, std::string_view path, const ParentPieces& parent) {
        Add(subDomain);
        if (!subDomain.empty()) Add(".");
        if (parent.hasPort || port == kDefaultPort) {
            Add(parent.whole);
        } else {
            Add(parent.host);
            Add(PortText(port));
            Add(parent.path);
        }
        Add(path);
    }
    ChildKey(const ChildKey&) = delete;
    ChildKey& operator=(const ChildKey&) = delete;

    size_t size() const;
    std::string Text() const;

    // Negative, zero or positive as the key sorts before, with or after the text, byte by byte without sign.
    int Compare(std::string_view text) const;
    int Compare(const ChildKey& other) const;
    bool StartsWith(std::string_view text) const;

private:
    static constexpr uint16_t kDefaultPort = kwb::CNewUrlParser::kDefaultPort;

    void Add(std::string_view piece) {
        if (!piece.empty()) pieces_[count_++] = piece;
    }
    std::string_view PortText(uint16_t port);

    std::string_view pieces_[6];  // None of them empty.
    uint8_t count_ = 0;
    char port_[8];
};

}  // namespace VORNSDK

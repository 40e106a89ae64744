#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace kwb {

// Both with the first octet in the most significant byte. Only the leading ones of the mask count.
struct IPv4Network {
    uint32_t address = 0;
    uint32_t mask = 0;
};

// Maps IPv4 networks to values and finds the most specific network around an address. One thread fills it and calls
// Compress; from then on it never changes and any number of threads may search it.
class CIPContainer {
public:
    // Replaces the value of the same network. A value of 0 lets the enclosing network answer. Ignored after Compress.
    void Insert(IPv4Network network, uint32_t value);

    void Compress();
    bool IsCompressed() const { return !ranges_.empty(); }

    // 0 when no network holds the address, and always before Compress.
    uint32_t Find(uint32_t address) const;

private:
    struct Span {
        uint32_t first;
        uint32_t last;

        // A network sorts before those inside it.
        bool operator<(const Span& other) const {
            return first != other.first ? first < other.first : last > other.last;
        }
    };

    // Reaches up to the start of the next one.
    struct Range {
        uint32_t first;
        uint32_t value;
    };

    void StartRange(Range range);

    std::map<Span, uint32_t> networks_;  // until Compress
    std::vector<Range> ranges_;          // afterwards: the whole address space, in order
};

}  // namespace kwb

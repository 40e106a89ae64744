#pragma once

#include <string>
#include <vector>

#include "standins/center/center.hpp"

namespace standin {

// The sync points and deltas of the three caches. Logged field: "syncPoint".
// A sync point is the number of corrections made so far, in decimal; an empty one counts as 0.
class CacheSync {
public:
    explicit CacheSync(Center& center);

    void CorrectSpam(uint8_t kind, const std::string& key);
    void CorrectUrl(const std::string& key, bool reclassify);
    void CorrectIp(const std::string& item);

private:
    using Corrections = std::vector<std::string>;  // each in its wire form

    void Add(Corrections& corrections, const Writer& item);

    Center& center_;
    Corrections spam_;
    Corrections urls_;
    Corrections ips_;
};

}  // namespace standin

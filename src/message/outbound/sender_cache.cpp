/*
 * Keeps sender entries in a list ordered by last use, with a map from name to list position.
 */
#include "message/outbound/sender_cache.hpp"

namespace VORNSDK {

CSenderIDEntryInternal& CSenderIDCache::GetEntry(std::string_view sender, int64_t now) {
    if (!order_.empty() && order_.size() >= capacity_ && order_.front().sender != sender) {
        // The map's key points into the entry, so it has to go first.
        positions_.erase(order_.front().sender);
        order_.pop_front();
    }
    if (const auto known = positions_.find(sender); known != positions_.end()) {
        // Splicing moves the node without copying, so iterator and key stay valid.
        order_.splice(order_.end(), order_, known->second);
    } else {
        const auto added = order_.insert(order_.end(), {.sender = std::string(sender), .resetTime = now});
        positions_.emplace(added->sender, added);
    }
    size_.Set(order_.size());
    return order_.back();
}

}  // namespace VORNSDK

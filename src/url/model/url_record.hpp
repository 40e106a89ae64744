#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kwb/base/ref_count.hpp"
#include "url/model/categories.hpp"

namespace VORNSDK {

struct RecordFlags {
    bool pending = false;  // The Center has been asked for a newer record.
    bool deleted = false;  // The Center has withdrawn it, or it is too old to be of use.
};

// What kind of record gave an answer. Hosts see this.
struct RecordShape {
    bool isParent = false;
    bool hasChildren = false;  // Also when updates have removed the last one,
    bool hasRules = false;     // and likewise.
};

// The categories of one key. Any number of threads may share a record: its flags are all that changes, and once set
// they stay set.
class CUrlCatInternal : public kwb::CRefCountNumber, public CUrlCatBase {
public:
    CUrlCatInternal(std::string key, Categories categories, RecordFlags flags = {})
        : CUrlCatBase(std::move(categories)), key_(std::move(key)), pending_(flags.pending), deleted_(flags.deleted) {}

    const std::string& GetKey() const { return key_; }
    virtual RecordShape GetShape() const { return {}; }

    RecordFlags GetFlags() const { return {.pending = pending_, .deleted = deleted_}; }
    void SetPending() { pending_ = true; }
    void SetDeleted() { deleted_ = true; }

    // The bytes that the cache's budget charges. Configured budgets rest on these figures, which are not the real ones.
    virtual uint64_t GetMemorySize() const { return MemorySizeOf(GetCategories().size(), key_.size()); }
    static uint64_t MemorySizeOf(size_t categoryCount, size_t keyLength) {
        return kRecordSize + 2 * (uint64_t{categoryCount} + keyLength);
    }

private:
    static constexpr uint64_t kRecordSize = 33;

    const std::string key_;
    std::atomic<bool> pending_;
    std::atomic<bool> deleted_;
};

// A sub-domain, port or path below a parent that has categories of its own.
using CUrlCatChild = CUrlCatInternal;

}  // namespace VORNSDK

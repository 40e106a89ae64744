#pragma once

#include <cstddef>

namespace VORNSDK {

// The most that one rule set of the Center may expand to. It is read into memory whole, and gzip hides a thousand
// bytes in one.
inline constexpr size_t kMaxRuleDataSize = 64 * 1024 * 1024;

// The longest answer that either transport reads from the Center; downloads have their own ceiling. The largest answer
// is a rule set, which the rule loader refuses once it expands past kMaxRuleDataSize. Its compressed form exceeds that
// by at most a few bytes in 64 KiB, where deflate stores what it cannot compress, and the fields around it are short
// texts: one mebibyte more holds them all.
inline constexpr size_t kMaxReplySize = kMaxRuleDataSize + 1024 * 1024;

}  // namespace VORNSDK

#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace VORNSDK {

// The scores of IP-reputation tags, by exact name.
using TagScores = std::map<std::string, float, std::less<>>;

// What becomes of further blanks between two pairs.
enum class ExtraBlanks { Skipped, PartOfName };

// Reads "name=score name=score ...". A name that comes twice keeps its first score.
TagScores ParseTagScores(std::string_view text, ExtraBlanks extraBlanks);

}  // namespace VORNSDK

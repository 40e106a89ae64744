#include "settings/common/tag_scores.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"

namespace VORNSDK {

TagScores ParseTagScores(std::string_view text, ExtraBlanks extraBlanks) {
    TagScores scores;
    for (size_t equals = text.find('='); equals != text.npos; equals = text.find('=')) {
        std::string_view name = text.substr(0, equals);
        if (extraBlanks == ExtraBlanks::Skipped) name = kwb::TrimLeft(name);
        text.remove_prefix(equals + 1);

        const size_t blank = text.find(' ');
        scores.emplace(name, static_cast<float>(kwb::ParseDouble(text.substr(0, blank))));
        if (blank == text.npos) break;
        text.remove_prefix(blank + 1);
    }
    return scores;
}

}  // namespace VORNSDK

#include "settings/common/spam_class_set.hpp"

#include <algorithm>
#include <array>

#include "kwb/text/escaped_token_list.hpp"

namespace VORNSDK {

namespace {

constexpr std::array<std::string_view, 7> kNamesByNumber = {"None",      "Unknown",   "Suspect", "Bulk",
                                                            "Confirmed", "ValidBulk", "NonSpam"};

}  // namespace

SpamClassSet ParseSpamClassSet(std::string_view list) {
    SpamClassSet classes;
    for (const std::string& name : kwb::SplitEscapedString(list, ',')) {
        const auto found = std::find(kNamesByNumber.begin(), kNamesByNumber.end(), name);
        if (found != kNamesByNumber.end()) classes.insert(static_cast<int32_t>(found - kNamesByNumber.begin()));
    }
    return classes;
}

}  // namespace VORNSDK

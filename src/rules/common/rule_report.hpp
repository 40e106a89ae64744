#pragma once

#include <string>
#include <string_view>

namespace VORNSDK {

// The complaints of one load of the local rule files, as ZSDKMain_ValidateCustomRules returns them. Each load has its
// own, and a clean one is a single blank.
class RuleReport {
public:
    void Append(std::string_view text) { text_ += text; }
    // The line feed comes before the message.
    void AddLine(std::string_view message) { (text_ += '\n') += message; }
    const std::string& Text() const { return text_; }

private:
    std::string text_ = " ";
};

}  // namespace VORNSDK

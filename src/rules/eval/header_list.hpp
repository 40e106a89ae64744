#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kwb/text/fgrep.hpp"
#include "kwb/text/header_block.hpp"

namespace VORNSDK {

// A list of senders. Filled and compiled on one thread, then shared read-only.
class CHeaderList {
public:
    // The headers that name the sender, as an escaped comma list. The empty text keeps the present ones.
    void SetNames(std::string_view names);

    void AddEntry(std::string_view entry);
    void Compile() { entries_.CompileOwnText(); }

    // True when an entry occurs anywhere, in any case, in the first header of one of the names.
    bool Matches(const kwb::CHeaderBlock& headers) const;

protected:
    explicit CHeaderList(std::string_view defaultNames) { SetNames(defaultNames); }

private:
    std::vector<std::string> names_;
    kwb::CFgrepCompiler entries_;
};

class CBlackListFrom : public CHeaderList {
public:
    CBlackListFrom()
        : CHeaderList("Envelope-Sender,Resent-Sender,X-Envelope-From,From,list-unsubscribe,Sender,Mail-From") {}
};

class CWhiteListFrom : public CHeaderList {
public:
    CWhiteListFrom() : CHeaderList("Envelope-Sender,Resent-Sender,X-Envelope-From,From") {}
};

}  // namespace VORNSDK

#pragma once

#include <string>
#include <string_view>

#include "kwb/base/string_map.hpp"

namespace VORNSDK {

// The domains of free-mail providers, compared with case. Filled on one thread, then shared read-only.
class CFreemailDomains {
public:
    // Adds the domains of a scrambled configuration file. Throws CFile::CException.
    void LoadFromFile(const std::string& path, std::string_view scrambleKey);

    // `text` is the marker "freemail_domains", then domains with blanks between them. Where the marker is repeated,
    // what follows the last one is not read.
    void Parse(std::string_view text);

    bool IsFreemail(std::string_view domain) const { return domains_.contains(domain); }

private:
    void AddSection(std::string_view section);

    kwb::CStringSet domains_;
};

}  // namespace VORNSDK

#include "url/custom/refusal_log.hpp"

#include "kwb/base/trace.hpp"

namespace VORNSDK {

void RefusalLog::Report(std::string_view list, const std::string& line) {
    const auto [held, isNew] = reported_.try_emplace(std::string(list), line);
    if (!isNew && held->second == line) return;
    held->second = line;
    kwb::KwbTraceDiag(kwb::kDiagError, "%s", line.c_str());
}

}  // namespace VORNSDK

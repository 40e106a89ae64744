#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace VORNSDK {

inline constexpr size_t kReportColumns = 64;

// The report carries no names: the Center knows a counter by its place.
struct ReportCell {
    size_t table = 0;   // from 1
    size_t column = 0;  // from 0, below kReportColumns
};

std::optional<ReportCell> FindReportCell(std::string_view counterName);

}  // namespace VORNSDK

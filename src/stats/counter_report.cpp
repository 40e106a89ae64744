#include "stats/counter_report.hpp"

#include <array>
#include <map>

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "stats/report_tables.hpp"

namespace VORNSDK {
namespace {

using Row = std::array<std::string_view, kReportColumns>;

// A host's scalar may hold any text, and must not shift a column or start a line. Empty when nothing can be reported.
std::string_view CellText(std::string_view value) {
    value = kwb::TrimRight(value.substr(0, value.find_first_of(":\r\n")));
    return kwb::Contains(value, ',') ? "" : value;
}

std::map<size_t, Row> PlaceInRows(std::span<const CSnmpValue> scalars) {
    std::map<size_t, Row> rows;
    for (const CSnmpValue& scalar : scalars) {
        const std::string_view text = CellText(scalar.value);
        if (text.empty()) continue;
        if (const auto cell = FindReportCell(scalar.name)) {
            rows[cell->table][cell->column] = text;
        } else {
            kwb::KwbTrace("Counter %s with value %.*s exists, but not defined in reporting table", scalar.name.c_str(),
                          KWB_SV(text));
        }
    }
    return rows;
}

}  // namespace

std::string FormatReport(std::span<const CSnmpValue> scalars) {
    std::string report;
    for (const auto& [table, row] : PlaceInRows(scalars)) {
        report += std::to_string(table) + ": ";
        for (const std::string_view text : row) report.append(text.empty() ? "0" : text).push_back(',');
        report.back() = '\n';
    }
    return report;
}

}  // namespace VORNSDK

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "kwb/base/little_endian.hpp"
#include "rules/scanner/data_file.hpp"
#include "rules/scanner/machine.hpp"

namespace {

using namespace VORNSDK::rules::ragel;

// Each table is a count and that many small numbers: random data files would hardly ever pass the check.
std::string_view TakeTable(std::string_view& input) {
    if (input.empty()) return {};
    const std::string_view bytes = input.substr(1, input.front() & 15);
    input.remove_prefix(1 + bytes.size());
    return bytes;
}

// Widens each byte to a number of the data file.
NumberView Widen(std::string_view bytes, std::string& storage) {
    for (const char byte : bytes) kwb::AppendLittleEndian(storage, int32_t{static_cast<int8_t>(byte)});
    return NumberView(storage.data(), bytes.size());
}

std::vector<int32_t> ActionsAndState(const Machine& machine, std::string_view text) {
    std::vector<int32_t> record;
    const int32_t state = machine.Run(0, text, [&](int32_t action) { record.push_back(action); });
    record.push_back(state);
    return record;
}

}  // namespace

// Tables that pass the check must stay in bounds, and the matrix must agree with them, sorted keys or not.
void Fuzz(std::string_view input) {
    ViewTables(input);

    Tables tables;
    const std::string_view keys = TakeTable(input);
    tables.keys = std::span(reinterpret_cast<const int8_t*>(keys.data()), keys.size());
    std::array<std::string, 8> storage;
    NumberView* const numbers[] = {&tables.actions,      &tables.keyOffsets,       &tables.singleLengths,
                                   &tables.rangeLengths, &tables.indexOffsets,     &tables.indices,
                                   &tables.targets,      &tables.transitionActions};
    for (size_t table = 0; table < storage.size(); ++table) {
        *numbers[table] = Widen(TakeTable(input), storage[table]);
    }
    if (!tables.IsConsistent()) return;
    if (ActionsAndState(Machine(tables), input) != ActionsAndState(Machine(tables, 0), input)) std::abort();
}

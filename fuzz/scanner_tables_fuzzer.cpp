#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "rules/scanner/data_file.hpp"
#include "rules/scanner/machine.hpp"

namespace {

using namespace VORNSDK::rules::ragel;

// Each table is a count and that many small numbers: random data files would hardly ever pass the check.
template <class Element>
void TakeTable(std::string_view& input, std::vector<Element>& table) {
    if (input.empty()) return;
    const std::string_view bytes = input.substr(1, input.front() & 15);
    for (const char byte : bytes) table.push_back(static_cast<int8_t>(byte));
    input.remove_prefix(1 + bytes.size());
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
    ReadTables(input);

    Tables tables;
    TakeTable(input, tables.keys);
    for (auto* table : {&tables.actions, &tables.keyOffsets, &tables.singleLengths, &tables.rangeLengths,
                        &tables.indexOffsets, &tables.indices, &tables.targets, &tables.transitionActions}) {
        TakeTable(input, *table);
    }
    if (!tables.IsConsistent()) return;
    if (ActionsAndState(Machine(tables), input) != ActionsAndState(Machine(tables, 0), input)) std::abort();
}

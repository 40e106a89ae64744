#include "standins/center/scanner_tables.hpp"

#include <map>
#include <queue>

#include "standins/center/codec.hpp"

namespace standin {
namespace {

struct State {
    std::map<int8_t, int32_t> next;  // the engine compares keys as signed bytes; all others lead to the start
    std::vector<int32_t> fired;
};

std::vector<State> BuildTrie(const std::vector<std::string>& literals) {
    std::vector<State> states(1);
    for (size_t action = 0; action < literals.size(); ++action) {
        int32_t state = 0;
        for (const char byte : literals[action]) {
            const auto [edge, isNew] = states[state].next.try_emplace(static_cast<int8_t>(byte), states.size());
            state = edge->second;
            if (isNew) states.emplace_back();
        }
        states[state].fired.push_back(static_cast<int32_t>(action));
    }
    return states;
}

// Aho-Corasick: level by level, each state inherits the edges and actions of its longest proper suffix.
void FoldInSuffixes(std::vector<State>& states) {
    struct Visit {
        int32_t state;
        int32_t suffix;
    };
    std::queue<Visit> visits;
    for (const auto& [byte, child] : states[0].next) visits.push({child, 0});
    for (; !visits.empty(); visits.pop()) {
        State& state = states[visits.front().state];
        const State& suffix = states[visits.front().suffix];
        for (const auto& [byte, child] : state.next) {
            const auto edge = suffix.next.find(byte);
            visits.push({child, edge == suffix.next.end() ? 0 : edge->second});
        }
        state.next.insert(suffix.next.begin(), suffix.next.end());
        state.fired.insert(state.fired.end(), suffix.fired.begin(), suffix.fired.end());
    }
}

int32_t SizeOf(const auto& table) { return static_cast<int32_t>(table.size()); }

// Transition n is the one that leads to state n.
void AppendState(const State& state, ScannerTables& tables) {
    tables.keyOffsets.push_back(SizeOf(tables.keys));
    tables.singleLengths.push_back(SizeOf(state.next));
    tables.rangeLengths.push_back(0);
    tables.indexOffsets.push_back(SizeOf(tables.indices));
    for (const auto& [byte, target] : state.next) {
        tables.keys += static_cast<char>(byte);
        tables.indices.push_back(target);
    }
    tables.indices.push_back(0);

    tables.targets.push_back(SizeOf(tables.targets));
    tables.transitionActions.push_back(state.fired.empty() ? 0 : SizeOf(tables.actions));
    if (state.fired.empty()) return;
    tables.actions.push_back(SizeOf(state.fired));
    tables.actions.insert(tables.actions.end(), state.fired.begin(), state.fired.end());
}

void WriteTable(Writer& out, const std::vector<int32_t>& table) {
    uint32_t allBits = 0;
    for (const int32_t element : table) allBits |= static_cast<uint32_t>(element);
    const int width = allBits <= UINT8_MAX ? 1 : allBits <= UINT16_MAX ? 2 : 4;
    const auto write = width == 1 ? &Writer::U8 : width == 2 ? &Writer::U16 : &Writer::U32;
    out.U32(table.size()).U32(width);
    for (const int32_t element : table) (out.*write)(static_cast<uint32_t>(element));
}

}  // namespace

std::string ScannerTables::Encode() const {
    Writer out;
    WriteTable(out, actions);
    WriteTable(out, keyOffsets);
    out.U32(keys.size()).U32(1).Raw(keys);
    for (const auto* table : {&singleLengths, &rangeLengths, &indexOffsets, &indices, &targets, &transitionActions}) {
        WriteTable(out, *table);
    }
    return out.Bytes();
}

ScannerTables BuildScannerTables(const std::vector<std::string>& literals) {
    std::vector<State> states = BuildTrie(literals);
    FoldInSuffixes(states);
    ScannerTables tables;
    tables.actions = {0};  // no list may start at 0, which means "none"
    for (const State& state : states) AppendState(state, tables);
    return tables;
}

}  // namespace standin

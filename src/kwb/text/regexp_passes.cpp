/*
 * Lays out and links the nodes of a compiled pattern: an opcode byte, then a 16-bit little-endian
 * distance to the next node. A fresh node has distance 0, which ends a chain until LinkTail
 * patches it.
 */
#include "kwb/text/regexp_passes.hpp"

#include "kwb/base/little_endian.hpp"

namespace kwb {

RegNode NextNode(std::string_view program, RegNode node) {
    const size_t distance = ReadLittleEndian<uint16_t>(program, node + 1);
    if (distance == 0) return kNoRegNode;
    // Distances are unsigned, so the opcode gives the direction: with distance 8, a Back node at
    // 20 leads to 12, another to 28.
    return OpcodeOf(program, node) == RegOpcode::Back ? node - distance : node + distance;
}

RegNode CRegCompiler::EmitNode(RegOpcode opcode) {
    const RegNode node = program_.size();
    InsertNode(opcode, node);
    return node;
}

void CRegCompiler::InsertNode(RegOpcode opcode, RegNode operand) {
    // Stored distances are not adjusted, so no link may already cross the insertion point.
    program_.insert(operand, kRegNodeSize, '\0');
    program_[operand] = static_cast<char>(opcode);
}

void CRegCompiler::LinkTail(RegNode chain, RegNode target) {
    RegNode last = chain;
    while (const RegNode next = NextNode(program_, last)) last = next;
    const size_t distance = OpcodeOf(program_, last) == RegOpcode::Back ? last - target : target - last;
    program_[last + 1] = static_cast<char>(distance);
    program_[last + 2] = static_cast<char>(distance >> 8);
}

void CRegCompiler::LinkBranchTails(RegNode chain, RegNode target) {
    for (RegNode node = chain; node != kNoRegNode; node = NextNode(program_, node)) {
        if (OpcodeOf(program_, node) == RegOpcode::Branch) LinkTail(OperandOf(node), target);
    }
}

}  // namespace kwb

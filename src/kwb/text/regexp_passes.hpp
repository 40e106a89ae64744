#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kwb/text/regexp.hpp"

namespace kwb {

// A node's offset in the program. The marker takes offset 0, which therefore stands for no node.
using RegNode = size_t;
inline constexpr RegNode kNoRegNode = 0;
inline constexpr size_t kRegNodeSize = 3;

inline RegOpcode OpcodeOf(std::string_view program, RegNode node) { return static_cast<RegOpcode>(program[node]); }
inline RegNode OperandOf(RegNode node) { return node + kRegNodeSize; }
RegNode NextNode(std::string_view program, RegNode node);

[[noreturn]] void RaiseRegError(RegError error);

// What a walk over the grammar does with the code that it produces.
class IRegPass {
public:
    virtual ~IRegPass() = default;

    virtual void EmitByte(char byte) = 0;
    virtual RegNode EmitNode(RegOpcode opcode) = 0;
    // Moves the code from `operand` on, and puts a node in its place.
    virtual void InsertNode(RegOpcode opcode, RegNode operand) = 0;
    // Makes `target` follow the last node of a chain.
    virtual void LinkTail(RegNode chain, RegNode target) = 0;
    // The same for the operand of each Branch in a chain.
    virtual void LinkBranchTails(RegNode chain, RegNode target) = 0;
};

// The first pass only counts, so that the second knows that every distance fits its 16 bits.
class CRegValidator final : public IRegPass {
public:
    size_t Size() const { return size_; }

    void EmitByte(char) override { ++size_; }
    RegNode EmitNode(RegOpcode) override { return (size_ += kRegNodeSize) - kRegNodeSize; }
    void InsertNode(RegOpcode, RegNode) override { size_ += kRegNodeSize; }
    void LinkTail(RegNode, RegNode) override {}
    void LinkBranchTails(RegNode, RegNode) override {}

private:
    size_t size_ = sizeof CRegExp::kMarker;
};

class CRegCompiler final : public IRegPass {
public:
    std::string TakeProgram() { return std::move(program_); }

    void EmitByte(char byte) override { program_ += byte; }
    RegNode EmitNode(RegOpcode opcode) override;
    void InsertNode(RegOpcode opcode, RegNode operand) override;
    void LinkTail(RegNode chain, RegNode target) override;
    void LinkBranchTails(RegNode chain, RegNode target) override;

private:
    std::string program_{CRegExp::kMarker};
};

// Walks a pattern, raising its syntax errors. Returns whether it starts with a '*' or '+' closure.
bool WalkRegGrammar(std::string_view pattern, IRegPass& pass);

}  // namespace kwb

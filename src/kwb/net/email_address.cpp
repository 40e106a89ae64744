#include "kwb/net/email_address.hpp"

#include "kwb/net/address_automaton.hpp"

namespace kwb {
namespace {

// Drops the spaces just inside angle brackets, and closes the list with a ';'.
std::string Prepare(std::string_view text) {
    std::string prepared;
    prepared.reserve(text.size() + 1);
    for (const char c : text) {
        if (c == ' ' && prepared.ends_with('<')) continue;
        while (c == '>' && prepared.ends_with(' ')) prepared.pop_back();
        prepared += c;
    }
    if (!text.ends_with(';')) prepared += ';';
    return prepared;
}

}  // namespace

AddressList ParseAddressList(std::string_view text, AddressSyntax syntax) {
    if (text.empty()) return {};
    const std::string prepared = Prepare(text);
    return CAddressAutomaton(prepared, syntax).Run();
}

std::optional<KWBEmailAddress> ParseEmailAddress(std::string_view text) {
    AddressList list = ParseAddressList(text);
    if (!list.ok || list.groups.empty()) return std::nullopt;
    return std::move(list.groups.front().addresses.front());
}

}  // namespace kwb

/*
 * Passes the input to small text readers, and requires that an escaped list survives being read
 * and written again.
 */
#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "kwb/net/address_keys.hpp"
#include "kwb/net/parse_ipv4.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/host_numbers.hpp"
#include "kwb/text/key_value_list.hpp"
#include "kwb/text/text_functions.hpp"

// The small readers of settings and header values.
void Fuzz(std::string_view input) {
    const kwb::CKeyValueList parameters(input);
    parameters.GetBool("a");
    parameters.GetFloat("a");
    // With no parameters this asks for index 0, which is already past the end.
    parameters.GetValueAt(parameters.CountParams() / 2);

    const kwb::CEscapedTokenList list(input);
    list.GetUIntValue("a");
    kwb::CEscapedTokenList rewritten;
    for (const auto& field : list) rewritten.AddString(field.GetString());
    // Fields are compared and not texts, so another spelling of the same fields passes.
    if (kwb::SplitEscapedList(rewritten.Text()) != kwb::SplitEscapedList(input)) std::abort();

    kwb::FormatHostNumber(input, 1);
    kwb::SplitTrimmedList(input);
    kwb::StripUtf8QMarkers(input);
    kwb::ParseIPv4(input);
    kwb::BuildEmailAddressKeys(input);
}

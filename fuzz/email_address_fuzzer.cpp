/*
 * Parses the input as one address, then strictly as a list with its comments kept.
 */
#include "kwb/net/email_address.hpp"

#include "fuzz/fuzz_target.hpp"

void Fuzz(std::string_view input) {
    kwb::ParseEmailAddress(input);
    kwb::ParseAddressList(input, {.dropComments = false, .strict = true});
}

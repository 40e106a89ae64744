#include "fuzz/fuzz_target.hpp"
#include "kwb/net/url_parser.hpp"

void Fuzz(std::string_view input) {
    try {
        kwb::CNewUrlParser(input, input.size() % 2 == 0).Dump();
    } catch (const kwb::CUrlException&) {
    }
}

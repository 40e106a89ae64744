#include "fuzz/fuzz_target.hpp"
#include "kwb/http/http_exception.hpp"
#include "kwb/http/ntlm.hpp"
#include "kwb/http/response_parser.hpp"

// What a server or a proxy can send to the HTTP client: a response, and an NTLM challenge.
void Fuzz(std::string_view input) {
    using namespace kwb::http;
    ntlm::AuthenticateToken(input, {"user", "password", "domain"}, {});

    ResponseParser parser;
    const size_t pieceSize = 1 + input.size() % 64;
    try {
        while (parser.Wanted() > 0 && !input.empty()) {
            const std::string_view piece = input.substr(0, pieceSize);
            input.remove_prefix(piece.size());
            parser.Feed(piece);
        }
        if (parser.Wanted() == 0) parser.Take().GetLastModified();
    } catch (const HttpException&) {
    }
}

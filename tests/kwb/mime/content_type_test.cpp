/*
 * Checks which content type a header block yields when the text around it may supply a missing
 * boundary, and how one parameter is cut out of a header value.
 */
#include "kwb/mime/content_type.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(ContentType, ComesFromTheLastUsableHeader) {
    // A multipart header without a boundary of its own depends on the first "boundary" in the
    // surroundings, even inside xboundary, which must run straight on into = and a closed quoted
    // value. So boundary ="b1" boundary="b2" yields none, and the text/plain header before it
    // stands.
    const struct {
        const char* headers;
        const char* surroundings;
        const char* expected;
    } cases[] = {
        {"Subject: x\n", "", "||"},
        {"content-type: Text\n", "", "text||"},
        {"Content-Type: a/b/c d\n", "", "a|c|"},
        {"Content-Type: Multipart/Mixed;\nboundary=AbC\n", "", "multipart|mixed|AbC"},
        {"Content-Type: text/plain\nContent-Type: text/html\n", "", "text|html|"},
        {"Content-Type: text/plain\nContent-Type: multipart/related\n", "boundary=b1 boundary=\"open", "text|plain|"},
        {"Content-Type: text/plain\nContent-Type: x/mixed\n", "X: boundary=\"b1\" boundary=\"b2\"", "x|mixed|b1"},
        {"Content-Type: multipart/mixed\nContent-Type: text/plain\n", "boundary=\"b1\"", "text|plain|"},
        {"Content-Type: multipart/mixed\n", "Content-Type: multipart/mixed\nX-Note: boundary follows\nboundary=\"b1\"",
         "||"},
        {"Content-Type: text/plain\nContent-Type: multipart/mixed\n", "boundary =\"b1\" boundary=\"b2\"",
         "text|plain|"},
        {"Content-Type: multipart/mixed\n", "X: xboundary=\"b1\" boundary=\"b2\"", "multipart|mixed|b1"},
    };
    for (const auto& c : cases) {
        const ContentType found = ParseContentType(CHeaderBlock(c.headers), c.surroundings);
        EXPECT_EQ(found.type + "|" + found.subtype + "|" + found.boundary, c.expected) << c.headers;
    }
}

TEST(ContentType, ParametersAreTrimmedAndUnquoted) {
    // A semicolon inside quotes separates nothing, so boundary=no stays part of x. A quote that is
    // never closed takes in the rest, x=y included, and stays in the result, as does a pair with
    // nothing between.
    const std::pair<const char*, const char*> cases[] = {
        {"multipart/mixed; BOUNDARY = abc ; x=y", "abc"},      {"a/b; boundary=\" a=b \"; boundary=second", "a=b"},
        {"a/b; x=\"a;boundary=no\"; boundary=\"a;b\"", "a;b"}, {"a/b; boundary=\"\"", "\"\""},
        {"a/b; boundary=\"open; x=y", "\"open; x=y"},          {"a/b; xboundary=no; boundary", ""},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(GetParameter(value, "boundary"), expected) << value;
}

}  // namespace
}  // namespace kwb

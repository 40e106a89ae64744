/*
 * Checks that `?=` goes first, which can break an opening marker, and that a newly formed `?=`
 * goes too.
 */
#include "kwb/text/text_functions.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(TextFunctions, StripsTheEndMarkersOfEncodedWordsFirst) {
    EXPECT_EQ(StripUtf8QMarkers(" =?UTF-8?Q?caf=C3=A9?="), "caf=C3=A9");
    EXPECT_EQ(StripUtf8QMarkers(" =?UTF-8?Q?=41"), " =?UTF-8?Q41");
    EXPECT_EQ(StripUtf8QMarkers("a?\?==b"), "ab");
}

}  // namespace
}  // namespace kwb

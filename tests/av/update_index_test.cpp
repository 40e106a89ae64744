/*
 * Feeds small index texts to ProcessIncrementalIndexFile and compares the version of the current
 * set and the list of increments.
 */
#include "av/update_index.hpp"

#include <gtest/gtest.h>

namespace VORNSDK {
namespace {

// A complete section; cases get a malformed one by a wrong name or by leaving out keys.
std::string Section(const std::string& name) {
    return '[' + name + "]\n" + name + ".name=n\n" + name + ".sha256=D\n" + name + ".size=5\n" + name + ".defId=9\n";
}

// The current version comes from defId, an increment's from the end of its section name. Sections
// are taken in name order, so in the last case the incomplete z.1 ends the reading before
// z.Current, while zz comes after it and costs nothing. Only the exact spelling Current marks the
// current set.
TEST(UpdateIndex, ReadsSectionsInNameOrderUpToTheFirstMalformedOne) {
    const struct {
        std::string text;
        const char* current;
        const char* increments;
    } cases[] = {
        {Section("z.Current") + Section("z.8") + Section("z.7"), "9", "7,8,"},
        {Section("z.current"), "", "current,"},
        {Section("a\\.b.100"), "", "100,"},
        {Section("z.Current") + Section("a.1") + Section("b.c.d"), "", "1,"},
        {Section("z.Current") + Section("zz"), "9", ""},
        {Section("z.Current") + "[z.1]\nz.1.name=n\n", "", ""},
    };
    for (const auto& c : cases) {
        const UpdateIndex index = ProcessIncrementalIndexFile(c.text);
        std::string increments;
        for (const UpdateEntry& entry : index.increments) increments += entry.version + ',';
        EXPECT_EQ(index.current.version, c.current) << c.text;
        EXPECT_EQ(increments, c.increments) << c.text;
    }
}

}  // namespace
}  // namespace VORNSDK

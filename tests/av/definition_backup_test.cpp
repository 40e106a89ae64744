/*
 * Lays out small files that play the live definition files m and s with their _bkp copies, lets
 * DefinitionBackup work on them and compares what is left in the folder. Contents turns a folder
 * into one string, so a case checks names and contents together. Neither call is told what
 * happened before; the file names and contents are all that recovery and clean-up have to go by.
 */
#include "av/definition_backup.hpp"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

// "name=content;" for each file of the folder.
std::string Contents(const test::TempFolder& folder) {
    std::string text;
    for (const std::string& name : folder.Files()) text += name + '=' + folder.Read(name) + ';';
    return text;
}

// In these cases a remaining s_bkp brings the old set back, even when m_bkp is gone because m was
// already returned. With m_bkp alone, both live files are new and stay, and the copy goes.
TEST(DefinitionBackup, RecoveryReturnsTheOldFilesUnlessTheLiveOnesAreWhole) {
    // What a process that died left of the live files m and s and of their copies.
    const struct {
        std::vector<std::pair<const char*, const char*>> left;
        const char* recovered;
    } cases[] = {
        {{{"m", "new"}, {"s", "new"}}, "m=new;s=new;"},
        {{{"m", "new"}, {"s", "old"}, {"m_bkp", "old"}, {"s_bkp", "old"}}, "m=old;s=old;"},
        {{{"m", "old"}, {"s", "new"}, {"s_bkp", "old"}}, "m=old;s=old;"},
        {{{"m", "new"}, {"s", "new"}, {"m_bkp", "old"}}, "m=new;s=new;"},
    };
    for (const auto& c : cases) {
        const test::TempFolder folder;
        for (const auto& [name, content] : c.left) folder.Write(name, content);
        const DefinitionBackup backup({.main = folder.Path("m"), .secondary = folder.Path("s")});
        backup.RecoverFromInterruptedUpdate();
        EXPECT_EQ(Contents(folder), c.recovered) << c.left.size() << " files";
    }
}

TEST(DefinitionBackup, LeftoversOfADeadInstallerAreRemovedAndNothingElse) {
    const test::TempFolder folder;
    const char* const removed[] = {"m.1A2B3C4D5E6F.tmp", "s.0.tmp", "m_bkp.FF00.tmp", "s_bkp.9.tmp"};
    // Near misses: lower-case or non-hex digits, no digits at all, something after .tmp, or a name
    // that merely contains m.
    const char* const kept[] = {"m",         "s",         "m_bkp",          "m.tmp",     "m.1a2b.tmp", "m.12.tmp.part",
                                "mm.12.tmp", "m.12G.tmp", "hit.ini.12.tmp", "x.m.12.tmp"};
    for (const char* name : removed) folder.Write(name, "a whole set");
    for (const char* name : kept) folder.Write(name, "");

    const DefinitionBackup backup({.main = folder.Path("m"), .secondary = folder.Path("s")});
    EXPECT_EQ(backup.RemoveLeftovers(), std::size(removed));
    EXPECT_THAT(folder.Files(), testing::UnorderedElementsAreArray(kept));
}

}  // namespace
}  // namespace VORNSDK

#include "av/definition_backup.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace VORNSDK

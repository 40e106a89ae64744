#include "kwb/platform/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.hpp"

namespace kwb {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolder, IsCreatedOrTightenedForItsOwnerAlone) {
    const test::TempFolder parent;
    fs::create_directory(parent.Path("open"));
    fs::permissions(parent.Path("open"), fs::perms::all);
    EXPECT_FALSE(IsPrivateFolder(parent.Path("open/")));

    for (const char* name : {"new/", "open/"}) {
        EXPECT_EQ(MakePrivateFolder(parent.Path(name)), 0) << name;
        EXPECT_EQ(fs::status(parent.Path(name)).permissions(), fs::perms::owner_all) << name;
    }
}

TEST(PrivateFolder, RefusesALinkAndAFile) {
    const test::TempFolder parent;
    ASSERT_EQ(MakePrivateFolder(parent.Path("real")), 0);
    fs::create_directory_symlink(parent.Path("real"), parent.Path("link"));
    parent.Write("file", "");

    for (const char* name : {"link", "link/", "file"}) EXPECT_EQ(MakePrivateFolder(parent.Path(name)), EACCES) << name;
}

}  // namespace
}  // namespace kwb

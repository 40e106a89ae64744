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

TEST(KeptFolder, IsMadeAgainAsItWasButNoOtherIs) {
    const test::TempFolder parent;
    fs::create_directories(parent.Path("kept/deep"));
    fs::create_directory(parent.Path("other"));
    fs::permissions(parent.Path("kept"), fs::perms(0751));
    RemakeWhenGone(parent.Path("kept/"));
    RemakeWhenGone(parent.Path("kept/deep"));
    fs::remove_all(parent.Path("kept"));
    fs::remove(parent.Path("other"));

    EXPECT_FALSE(RemakeIfGone(parent.Path("other/")));
    EXPECT_FALSE(RemakeIfGone(parent.Path("kept/deep/"))) << "its parent is gone too";
    EXPECT_TRUE(RemakeIfGone(parent.Path("kept")));
    EXPECT_FALSE(RemakeIfGone(parent.Path("kept/"))) << "it is there";
    EXPECT_EQ(fs::status(parent.Path("kept")).permissions(), fs::perms(0751));
    EXPECT_FALSE(fs::exists(parent.Path("other")));
}

}  // namespace
}  // namespace kwb

#include "kwb/io/replacing_file.hpp"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/temp_folder.hpp"

namespace {

// What the disk had been asked to hold when a descriptor was synced.
struct Sync {
    std::string content;        // of the synced file
    std::string contentOfName;  // of the file under the name being replaced, at that moment
};

std::string ReadOrNothing(const std::string& path) {
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

// Set by a test while it watches.
std::optional<std::string> watchedName;
std::vector<Sync> syncs;
int failSyncWith = 0;

}  // namespace

// Takes the C library's place in this program, so that a test sees when the writer asks for the disk.
extern "C" int fsync(int descriptor) {
    static const auto libraryFsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (watchedName) {
        syncs.push_back({ReadOrNothing("/proc/self/fd/" + std::to_string(descriptor)), ReadOrNothing(*watchedName)});
        if (failSyncWith != 0) return errno = failSyncWith, -1;
    }
    return libraryFsync(descriptor);
}

namespace kwb {
namespace {

class ReplacingFile : public testing::Test {
protected:
    ReplacingFile() { watchedName = live; }
    ~ReplacingFile() override {
        watchedName.reset();
        syncs.clear();
        failSyncWith = 0;
    }

    test::TempFolder folder;
    const std::string live = folder.Write("live", "old");
};

TEST_F(ReplacingFile, PutsTheWholeContentOnTheDiskBeforeItTakesTheName) {
    WriteWholeFile(live, "new content");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].content, "new content");
    EXPECT_EQ(syncs[0].contentOfName, "old");
    EXPECT_EQ(folder.Read("live"), "new content");
}

TEST_F(ReplacingFile, ADiskThatCannotSyncLeavesTheOldFileAndNothingAside) {
    failSyncWith = EIO;
    try {
        WriteWholeFile(live, "new content");
        ADD_FAILURE() << "no exception";
    } catch (const CFile::CException& failure) {
        EXPECT_STREQ(failure.what(), "fsync failed");
        EXPECT_EQ(failure.Error(), EIO);
    }
    EXPECT_THAT(folder.Files(), testing::ElementsAre("live"));
    EXPECT_EQ(folder.Read("live"), "old");
}

}  // namespace
}  // namespace kwb

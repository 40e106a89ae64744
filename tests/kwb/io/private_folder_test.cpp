/*
 * Checks that a folder registered as private is used only while it belongs to this user alone. One
 * table holds the operations that touch such a folder, and the tests run it against a good folder
 * and against ones that were taken over. A bad folder must be refused with EACCES by each of them,
 * a missing one is made again, and the check must also work in a child of fork.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/directory_utils.hpp"
#include "kwb/io/file.hpp"
#include "kwb/io/file_map.hpp"
#include "kwb/io/file_system.hpp"
#include "kwb/io/scratch_folder.hpp"
#include "kwb/platform/file_lock.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/waiting.hpp"

namespace kwb {
namespace {

namespace fs = std::filesystem;

// The error number with which `operation` refuses, or 0.
using Operation = std::function<int(const std::string& folder)>;

int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CFile::CException& failure) {
        return failure.Error();
    } catch (const KWBFileMapExcep& failure) {
        return failure.Error();
    }
    return 0;
}

// Rows that read expect a file named "planted" in the folder, so a test must put it there before
// running the table. Files and locks are temporaries, released before the next row runs.
const struct {
    const char* name;
    Operation operation;
} kOperations[] = {
    {"CreateTemp",
     [](const std::string& folder) { return ErrorOf([&] { CFile().CreateTemp({.directory = folder}); }); }},
    {"CreateUnnamedTemp",
     [](const std::string& folder) { return ErrorOf([&] { CFile().CreateUnnamedTemp({.directory = folder}); }); }},
    {"Open for writing", [](const std::string& folder) { return ErrorOf([&] { CFile(folder + "ticket", "wb"); }); }},
    {"Open for reading", [](const std::string& folder) { return ErrorOf([&] { CFile(folder + "planted", "rb"); }); }},
    {"Map", [](const std::string& folder) { return ErrorOf([&] { KWBFileMap().Open(folder + "planted"); }); }},
    {"OpenRegularFile", [](const std::string& folder) { return OpenRegularFile(folder + "planted") ? 0 : errno; }},
    {"Lock", [](const std::string& folder) { return CFileLock(folder + "rules.lock").TryLock(); }},
    {"MakeDir", [](const std::string& folder) { return KWBDirectoryUtils::MakeDir(folder + "customRules"); }},
    {"CScratchFolder", [](const std::string& folder) { return ErrorOf([&] { CScratchFolder(folder, "drav_av"); }); }},
};

class PrivateFolder : public testing::Test {
protected:
    PrivateFolder() {
        EXPECT_EQ(MakePrivateFolder(folder_), 0);
        // From here on, operations on paths in this folder check it first.
        KeepPrivate(folder_);
    }

    // What another user might have put in the folder's place, with a file planted in it.
    void TakeOver(const std::function<void()>& replace) const {
        fs::remove_all(folder_);
        replace();
        // Written by the test helper through the parent, as the operations under test would
        // refuse.
        parent_.Write("private/planted", "planted");
    }

    test::TempFolder parent_;
    // Built from parent_, so it must be declared after it.
    const std::string folder_ = parent_.Path("private/");
};

TEST_F(PrivateFolder, IsUsedWhileItIsThisUsersOwn) {
    parent_.Write("private/planted", "ours");
    for (const auto& entry : kOperations) EXPECT_EQ(entry.operation(folder_), 0) << entry.name;
}

TEST_F(PrivateFolder, TakenOverIsNeverWrittenNorRead) {
    // The first folder has the right owner but is open to all; the second is a link, refused even
    // though it leads to a real folder.
    const struct {
        const char* name;
        std::function<void()> replace;
    } takeovers[] = {
        {"opened to others",
         [&] {
             fs::create_directory(folder_);
             fs::permissions(folder_, fs::perms::all);
         }},
        {"a link",
         [&] {
             fs::create_directory(parent_.Path("elsewhere"));
             fs::create_directory_symlink(parent_.Path("elsewhere"), parent_.Path("private"));
         }},
    };
    // A lambda that becomes a plain function pointer cannot capture, so the log has to be static.
    static std::vector<std::string> logged;
    KwbSetTraceCallback([](int32_t, const char* text) { logged.emplace_back(text); });
    for (const auto& takeover : takeovers) {
        logged.clear();
        TakeOver(takeover.replace);
        for (const auto& entry : kOperations) {
            EXPECT_EQ(entry.operation(folder_), EACCES) << takeover.name << ", " << entry.name;
        }
        EXPECT_THAT(parent_.Files(), testing::Each(testing::EndsWith("planted"))) << takeover.name;
        // Nine refusals give a single message, so a folder that stays bad does not flood the log.
        EXPECT_THAT(logged, testing::ElementsAre(testing::HasSubstr("is no longer this user's own"))) << takeover.name;

        // Fit for use again in between, so that the next takeover is news again.
        fs::remove_all(parent_.Path("elsewhere"));
        // Named without the trailing slash, so that a link is removed itself and not followed.
        fs::remove_all(parent_.Path("private"));
        // CreateTemp finds the folder gone and makes it again; this success is what lets the next
        // takeover be logged.
        EXPECT_EQ(kOperations[0].operation(folder_), 0) << takeover.name;
    }
    KwbSetTraceCallback(nullptr);
}

TEST_F(PrivateFolder, ThatIsGoneIsMadeAgainForItsOwnerAlone) {
    fs::remove_all(folder_);
    CFile file;
    const CFileRemover removal(file.CreateTemp({.directory = folder_}));
    // Exactly 0700, with nothing for group or others.
    EXPECT_EQ(fs::status(folder_).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(IsPrivateFolder(folder_));
}

// A host may fork while its threads work with files: each child must find the check free, whatever they were doing.
TEST_F(PrivateFolder, IsCheckedInAChildOfForkWhateverTheParentsThreadsWereDoing) {
    std::atomic<bool> stop = false;
    std::vector<std::jthread> checking;
    for (int n = 0; n < 4; ++n) {
        checking.emplace_back([&] {
            while (!stop) (void)CheckPrivateFolders(folder_ + "spill");
        });
    }
    int hung = 0;
    for (int child = 0; child < 200 && hung == 0; ++child) {
        // Only the calling thread lives on in the child. A lock that another thread held at this
        // moment would stay locked there for good.
        const pid_t pid = fork();
        // Leaves without running the exit handlers and static destructors copied from the parent.
        if (pid == 0) _exit(CheckPrivateFolders(folder_ + "spill").error);
        int status = 0;
        // Only a hang counts as failure; the child's exit status is not compared.
        if (!test::Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ++hung;
        }
    }
    // The threads watch this flag alone, so without it their joining destructors would wait
    // forever.
    stop = true;
    EXPECT_EQ(hung, 0);
}

TEST(DefaultTempFolder, IsKeptPrivate) {
    const test::TempFolder system;
    const char* const previous = getenv("TMPDIR");
    // Copied, because changing the variable may invalidate the pointer from getenv.
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", system.Path().c_str(), 1);
    const std::string folder = GetTempPathString();
    // Restored before the assertion, which may leave the test early. A variable that was unset is
    // unset again, not left empty.
    previous ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
    ASSERT_EQ(folder, system.Path("vornsdk-" + std::to_string(geteuid()) + "/"));

    fs::permissions(folder, fs::perms::all);
    // The test never registers this folder itself, so the refusal shows that GetTempPathString
    // did.
    EXPECT_EQ(ErrorOf([&] { CFile().CreateTemp({.directory = folder}); }), EACCES);
}

}  // namespace
}  // namespace kwb

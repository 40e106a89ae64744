#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <string>

#include "kwb/base/exceptions.hpp"
#include "kwb/io/big_buffer.hpp"
#include "tests/support/temp_folder.hpp"

// This program's own open, which passes every call on, but refuses unnamed files as FUSE does while
// gRefuseUnnamedFiles is set.
namespace {

std::atomic<bool> gRefuseUnnamedFiles = false;

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    static auto* const next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    if (gRefuseUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return next(path, flags, mode);
}

namespace kwb {
namespace {

class ReachableSpill : public testing::Test {
protected:
    ReachableSpill() { gRefuseUnnamedFiles = true; }
    ~ReachableSpill() override { gRefuseUnnamedFiles = false; }

    // The descriptor of the one spill file in the folder, whose name is gone but which others may still reach.
    int SpillDescriptor() const {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ignored;
            const std::string target = fs::read_symlink(entry.path(), ignored);
            if (target.starts_with(folder_.Path("spill")) && target.ends_with(" (deleted)"))
                return std::stoi(entry.path().filename());
        }
        return -1;
    }

    const test::TempFolder folder_;
};

// What others do to the file while the buffer still fills it: the rest must not land behind a hole of zeros that
// passes for the content.
TEST_F(ReachableSpill, ACutOrAnAdditionFailsTheContentAlsoWhenMoreIsWrittenAfterIt) {
    const struct {
        const char* name;
        std::function<bool(int descriptor)> change;
    } changes[] = {
        {"cut to nothing", [](int descriptor) { return ftruncate(descriptor, 0) == 0; }},
        {"cut in part", [](int descriptor) { return ftruncate(descriptor, 3) == 0; }},
        {"added to", [](int descriptor) { return pwrite(descriptor, "zz", 2, 8) == 2; }},
    };
    for (const auto& [name, change] : changes) {
        KWBBigBuffer buffer(4, {.directory = folder_.Path(), .prefix = "spill"});
        buffer.Write("12345678");
        ASSERT_EQ(buffer.GetData(), "12345678");
        ASSERT_TRUE(change(SpillDescriptor())) << name;

        buffer.Write("abcd");
        EXPECT_THROW(buffer.GetData(), KWBAppExcep) << name;
    }
}

TEST_F(ReachableSpill, IsReadBackWholeAndNeverMapped) {
    KWBBigBuffer buffer(4, {.directory = folder_.Path(), .prefix = "spill"});
    buffer.Write("1234");
    buffer.Write("5678");
    EXPECT_EQ(buffer.GetData(), "12345678");
    buffer.Write("9");
    EXPECT_EQ(buffer.GetData(), "123456789");
    ASSERT_NE(SpillDescriptor(), -1);
    EXPECT_TRUE(folder_.Files().empty());

    // What was read back is held: a cut after that reaches no reader.
    ASSERT_EQ(ftruncate(SpillDescriptor(), 2), 0);
    EXPECT_EQ(buffer.GetData(), "123456789");
}

}  // namespace
}  // namespace kwb

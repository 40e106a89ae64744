#include "kwb/platform/trace_channel.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>

#include "tests/support/trace_reader.hpp"

namespace kwb {
namespace {

constexpr char kChannel[] = "Reopened_Test_Channel";

// While it lives, the process can open no further descriptor.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorsUsedUp() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_;
};

TEST(TraceChannel, AReaderHearsExactlyTheRecordsWrittenWhileItListens) {
    CTraceChannel channel(kChannel);
    EXPECT_FALSE(channel.Write("before"));
    for (const char* record : {"first", "second"}) {
        auto reader = std::make_unique<test::TraceReader>(test::Writer::SharedLibrary, kChannel);
        ASSERT_TRUE(channel.Write(record));
        EXPECT_TRUE(reader->WaitFor(std::string(record) + "\n"));
        EXPECT_EQ(reader->Text(), std::string(record) + "\n");
        reader.reset();
        EXPECT_FALSE(channel.Write("between"));
    }
}

TEST(TraceChannel, LosesOnlyTheRecordsThatFindNoDescriptor) {
    test::TraceReader reader(test::Writer::SharedLibrary, kChannel);
    CTraceChannel channel(kChannel);
    {
        const DescriptorsUsedUp usedUp;
        EXPECT_FALSE(channel.Write("lost"));
        EXPECT_EQ(open("/dev/null", O_RDONLY), -1);
    }
    EXPECT_TRUE(channel.Write("kept"));
    EXPECT_TRUE(reader.WaitFor("kept\n"));
    EXPECT_EQ(reader.Text(), "kept\n");
}

}  // namespace
}  // namespace kwb

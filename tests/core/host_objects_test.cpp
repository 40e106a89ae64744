#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <thread>

#include "core/async_context.hpp"
#include "core/error_record.hpp"
#include "core/stream.hpp"

namespace VORNSDK {
namespace {

TEST(Vornstring, OwnsItsCopyAndSurvivesAssignmentFromItself) {
    vornstring text = "hello";
    const vornstring copy = text;
    text = static_cast<const char*>(text) + 1;
    EXPECT_STREQ(text, "ello");
    EXPECT_STREQ(copy, "hello");

    vornstring heir;
    heir.Attach(text.Detach());
    EXPECT_STREQ(text, nullptr);
    EXPECT_STREQ(heir, "ello");
    EXPECT_STREQ(CGeneralError(kErrorGeneral, text).Text(), "");
}

TEST(ErrorRecord, BelongsToOneThreadAndKeepsTheLastFailure) {
    SetThreadErrorRecord(ErrorType::Logic, 3, "first");
    SetThreadErrorRecord(ErrorType::Communication, 201, "second");
    std::thread([] {
        EXPECT_FALSE(DropThreadErrorRecord());
        EXPECT_EQ(ThreadErrorRecord().type, ErrorType::None);
    }).join();
    EXPECT_EQ(ThreadErrorRecord().code, 201);
    EXPECT_STREQ(ThreadErrorRecord().description, "second");

    EXPECT_TRUE(DropThreadErrorRecord());
    EXPECT_STREQ(ThreadErrorRecord().description, "");
}

// The destructors of thread-specific keys, where a host would detach, run after those of thread_local objects.
TEST(ErrorRecord, MayBeUsedWhileItsThreadEnds) {
    pthread_key_t key;
    pthread_key_create(&key, [](void*) {
        EXPECT_STREQ(ThreadErrorRecord().description, "");
        SetThreadErrorRecord(ErrorType::General, 1, "late");
        EXPECT_TRUE(DropThreadErrorRecord());
    });
    std::thread([&] {
        pthread_setspecific(key, &key);
        SetThreadErrorRecord(ErrorType::Logic, 3, "early");
    }).join();
    pthread_key_delete(key);
}

TEST(AsyncContext, HoldsTheResultBeforeItCallsTheHost) {
    static bool sawResult = false;
    const auto context = MakeObject<CAsyncContext>();
    EXPECT_EQ(context->NotifyError(1, "nobody listens"), 0);

    context->SetUserData(context.Get());
    context->SetOnFinish([](void* self) { sawResult = static_cast<CAsyncContext*>(self)->UrlResult() != nullptr; });
    context->FinishWithUrlCat(MakeObject<ZSDKUrlCat>());
    EXPECT_TRUE(sawResult);
    EXPECT_FALSE(context->ClassResult());
}

// Reports `counts` in turn, and then fails without setting the count.
std::string ReadFromHost(std::vector<int32_t> counts) {
    const auto stream = MakeObject<ZSDKStreamImpl>();
    stream->context = &counts;
    stream->seekCallback = [](void*, int32_t) { return 0; };
    stream->readCallback = [](void* context, void* buffer, int32_t capacity, int32_t* count) {
        auto& left = *static_cast<std::vector<int32_t>*>(context);
        if (left.empty()) return -1;
        std::memset(buffer, '0' + left.size(), capacity);
        *count = left.front();
        left.erase(left.begin());
        return 0;
    };
    return ReadWholeStream(*stream);
}

TEST(HostStream, IsReadPastShortCountsToItsEnd) {
    EXPECT_EQ(ReadFromHost({2, 1, 0, 5}), "443");
    EXPECT_EQ(ReadFromHost({3}), "111");
}

TEST(HostStream, RefusesImpossibleCountsAndMissingCallbacks) {
    EXPECT_THROW(ReadFromHost({-1}), CGeneralError);
    EXPECT_THROW(ReadFromHost({4097}), CGeneralError);
    EXPECT_THROW(ReadWholeStream(*MakeObject<ZSDKStreamImpl>()), CLogicError);
}

}  // namespace
}  // namespace VORNSDK

/*
 * Classifies messages against a Center run by the test, and compares the engine's reference text,
 * accessors and counters as well as the values it sent. A test first stores verdicts (Known),
 * settings (CenterSends) or faults (center.Script) and then lets an engine classify. QueryCount
 * tells whether an answer came from the Center or from what the engine already had. The later
 * tests call asynchronously and check that each call ends in exactly one callback, whatever
 * happens to the query, the context or the engine.
 */
#include <thread>

#include "tests/e2e/support/async_call.hpp"
#include "tests/e2e/support/message_fixture.hpp"

namespace test {
namespace {

using standin::Feature;
using standin::Op;
using testing::HasSubstr;
using testing::StartsWith;

class Classification : public MessageFixture {
protected:
    Classification() {
        // The key is in lower case because the engine sends the subject that way. Of the flags
        // 0x21 the engine passes on 0x20, which is the 32 after "fgs=" in the first test.
        Known().Set(Feature::Subject, "cheap pills", {.spamClass = 4, .level = 46, .flags = 0x21, .ttd = 7});
    }

    const std::string spam = MailAbout("Cheap Pills");
};

TEST_F(Classification, AsksOnceAboutAListedSubjectAndThenKnowsIt) {
    const Engine engine = Start();
    const Class asked = Classify(engine, spam);
    EXPECT_EQ(RefId(asked), "str=standin-ref,ss=4,re=0.000,recu=0.000,cl=4,cld=1,fgs=32");
    EXPECT_EQ(Sent("subject"), "cheap pills\n");
    EXPECT_EQ(Sent("query") + " " + Sent("size"), "1 " + std::to_string(spam.size()));

    const Class known = Classify(engine, spam);
    EXPECT_EQ(RefId(known), "str=standin-ref,ss=4,sh,re=0.000,recu=0.000,cl=4,cld=1,fgs=32");
    EXPECT_EQ(QueryCount(), 1u);
    for (ZSDKClass* result : std::initializer_list<ZSDKClass*>{asked, known}) {
        EXPECT_EQ(ZSDKClass_GetClass(result), ZSDK_CLASS_CONFIRMED);
        EXPECT_EQ(ZSDKClass_GetLevel(result), 4);
        EXPECT_EQ(ZSDKClass_GetTtd(result), 7);
        EXPECT_EQ(ZSDKClass_GetMaliciousCategory(result), 2);
        EXPECT_EQ(ZSDKClass_GetFlags(result), 0x20u);
        EXPECT_EQ(ZSDKClass_GetPhishingThreatLevel(result), 0);
    }

    EXPECT_EQ(ZSDKClass_GetClass(Classify(engine, MailAbout("Lunch"))), ZSDK_CLASS_UNKNOWN);
    // Three messages were classified: the first was asked about and kept, the second was the one
    // hit, and the third was asked about in vain. Hence two Center requests and two misses, but a
    // cache size of 1, as the unknown verdict on Lunch is not kept.
    const std::pair<const char*, int32_t> counters[] = {{"VornTotalClassifyMessageRequests", 3},
                                                        {"VornTotalClassifyMessageCenterRequests", 2},
                                                        {"VornTotalClassifyMessageCurrRequests", 0},
                                                        {"VornTotalConfirmed", 2},
                                                        {"VornTotalUnknown", 1},
                                                        {"VornCacheTotalHits", 1},
                                                        {"VornCacheTotalMisses", 2},
                                                        {"VornCacheSize", 1}};
    for (const auto& [name, value] : counters) EXPECT_EQ(Counter(engine, name), value) << name;
}

TEST_F(Classification, SendsWhatTheHostAndTheSettingsAskFor) {
    const Engine engine = Start("Hash=0x4001;OSCounters=0x20");
    const Mail mail(engine, "To: <a@x.test>, b@x.test\r\nCc: \"a@x.test\"\r\nFrom: f@y.test\r\n" +
                                MailAbout("Cheap Pills", {FilePart("a,b.exe", "MZ123")}));
    const Class result(ZSDKMain_ClassifyMessageEx(engine, mail, "tenant", 1, "extra", ZSDK_MODE_FULL, nullptr));

    EXPECT_EQ(ZSDKClass_GetClass(result), ZSDK_CLASS_CONFIRMED);
    const standin::Request request = center.Requests(Op::ClassifyMessage).at(0);
    EXPECT_EQ(request.ticket + "," + request.extraText, "tenant,extra");
    EXPECT_EQ(Sent("query") + Sent("recipients"), "02");
    EXPECT_EQ(Sent("subject") + Sent("from"), "YlDCPfQ069kQD7r3+Toatw==\nf@y.test\n");
    EXPECT_EQ(Sent("description"), "att:a\\,b.exe,exe,5\n");
    EXPECT_EQ(Sent("attachments"), "att: 0,sz:5u\\r\\next:exe\\r\\ngrp:1\\r\\n," + standin::ValueHash("a,b.exe") +
                                       "\\, ,JM/owjgZbuxeOZ00/ukZYw==,2_VJ7JXfY3VUGOPqsFqdAIAA==\r\n");
}

TEST_F(Classification, WeighsTheAnswersForAllValues) {
    using Verdict = standin::Messages::Verdict;
    CenterSends("X-QVIPRepRBLEnabled", "1");
    CenterSends("X-QVIPRepRBL_Tags", "grey=5.5");
    // The Center's answers are weighed in this order.
    const struct {
        // In row 1 the highest class of 3, 4 and 2 wins. In row 2 a single 0 beats the 4 before it
        // and the 4 after it. In row 3 the flags 2 and 4 add up to 6, while the subject, equal to
        // the address in class and level, does not add its 8. In row 4 the classes are equal too,
        // but the subject's level of 30 beats 0, so its answer replaces the others and leaves its
        // flags, 8, alone.
        Verdict address, link, subject;
        const char* expected;
    } cases[] = {
        {{3}, {4}, {2}, "ss=4,re=0.000,recu=0.000,reip=0.000,cl=4,cld=1,fgs=0"},
        {{4}, {0}, {4, 46}, "ss=0,re=0.000,recu=0.000,reip=0.000,cl=0,cld=1,fgs=0"},
        {{3, 0, 2}, {1, 0, 4}, {3, 0, 8}, "ss=3,re=0.000,recu=0.000,reip=0.000,cl=3,cld=1,fgs=6"},
        {{4, 0, 2}, {1, 0, 4}, {4, 30, 8}, "ss=4,re=0.000,recu=0.000,reip=0.000,cl=4,cld=1,fgs=8"},
        {{.spamClass = 7, .name = "grey"},
         {},
         {.name = "grey"},
         "ss=1,re=5.500,recu=0.000,reip=5.500,cl=3,cld=1,fgs=0"},
    };
    // One engine serves all rows, which ask about the same three values with changing verdicts. An
    // answer kept from one row would spoil the next, so the engine must not cache on its own here.
    const Engine engine = Start("ManualCaching=1");
    for (const auto& c : cases) {
        Known().Set(Feature::SenderIp, "1_192.0.2.1", c.address);
        Known().Set(Feature::Url, "a.test", c.link);
        Known().Set(Feature::Subject, "hi", c.subject);
        EXPECT_EQ(RefId(Classify(engine, "Received: [192.0.2.1]\r\nSubject: hi\r\n\r\nhttp://www.a.test/")),
                  std::string("str=standin-ref,") + c.expected);
    }
}

TEST_F(Classification, LetsTheSettingsAndTheCentersOpinionOverrule) {
    // The class a host reads can differ from "cl=" in the reference text: with ValidBulkEnabled=1
    // and flag 0x400 (1024) the host gets 5 while the text keeps "cl=1". The score rows form pairs
    // with their settings: a score of 10 makes an unknown subject class 4, but 1 with
    // ProactivePatternsEnabled=0.
    const struct {
        const char* keys;
        standin::Messages::Opinion opinion;
        std::string mail;
        int32_t spamClass;
        const char* refId;
    } cases[] = {
        {"", {.spamClass = 0}, spam, 0, "ss=4,re=0.000,recu=0.000,mss=0,cl=0,"},
        {"", {.score = 10}, MailAbout("hi"), 4, "ss=1,re=10.000,recu=0.000,cl=4,cld=1"},
        {"ProactivePatternsEnabled=0", {.score = 10}, MailAbout("hi"), 1, "re=0.000"},
        {"LocalView_NonSpamThreshold=2", {.score = 1}, spam, 0, "ss=4,re=1.000,recu=0.000,cl=0,cld=1"},
        {"ValidBulkEnabled=1", {.flags = 0x400}, MailAbout("hi"), 5, "cl=1,cld=1,fgs=1024"},
        {"Vod2SpamEnabled=1", {}, spam, 1, "cl=4"},
        {"Vod2SpamEnabled=1", {.outbreakClass = 1}, spam, 3, "mvl=2,cl=4"},
        {"", {}, "Subject:  \r\n\r\n \r\n", 3, "lb,cl=3"},
        // The text of a part that the message cuts off, without a line feed, is still body.
        {"", {}, "Subject:  \r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nhi", 1, "recu=0.000,cl=1"},
        {"BlockByLocalResponse=confirmed", {}, "", 4, "lb,cl=4"},
        {"BlockByLocal=0", {}, "", 1, "recu=0.000,cl=1"},
        {"", {}, FilePart("a.gif", "GIF"), 1, "recu=0.000,cl=1"},
        {"RPDEnabled=0;QVIPRepRBLEnabled=1", {}, spam, 1, "str=standin-ref,re=0.000"},
    };
    for (const auto& c : cases) {
        Known().SetOpinion(c.opinion);
        // The engine is a temporary that ends with this statement, so the result is read after its
        // engine is gone.
        const Class result = Classify(Start(c.keys), c.mail);
        EXPECT_EQ(ZSDKClass_GetClass(result), c.spamClass) << c.refId;
        EXPECT_THAT(RefId(result), HasSubstr(c.refId));
    }
    // Both engines below must settle the message without a query. RPDEnabled=0 alone is enough for
    // that, but not together with QVIPRepRBLEnabled=1: the last row above still got a reference
    // from the Center.
    const size_t asked = QueryCount();
    EXPECT_EQ(RefId(Classify(Start("RPDEnabled=0"), spam)), "re=0.000,recu=0.000,cl=1,cld=1,fgs=0");
    EXPECT_EQ(RefId(Classify(Start("AntiSpamEnabled=0"), spam)), "fgs=0");
    EXPECT_EQ(QueryCount(), asked);
}

TEST_F(Classification, KnowsAVirusByItsChecksumFromThenOn) {
    Known().SetAttachment("MZ evil", {.outbreakClass = 2, .outbreakFlags = 0x40});
    const Engine engine = Start("ExposeVtlVirus=0");
    const Class asked =
        Classify(engine, MailAbout("one", {FilePart("fine.pdf", "%PDF"), FilePart("a.exe", "MZ evil")}));
    // The flags are 2147483648 + 64 = 2147483712, that is the top bit and the 0x40 set above. The
    // outbreak class 2 appears as "vl=3".
    EXPECT_THAT(RefId(asked), testing::EndsWith("vtr=str,vl=3,cl=1,cld=1,fgs=2147483712"));
    EXPECT_EQ(ZSDKClass_GetVirusThreatLevel(asked), ZSDK_VOD_HIGH);

    // Subject and file name are new, but the attachment has the same bytes, so its checksum
    // settles the matter without a second query.
    EXPECT_THAT(RefId(Classify(engine, MailAbout("two", {FilePart("b.exe", "MZ evil")}))),
                HasSubstr("vtr=standin-ref,vl=3,vh"));
    EXPECT_EQ(QueryCount(), 1u);
}

TEST_F(Classification, FallsBackOnTheAttachmentsTypeWhenTheCenterIsGone) {
    CenterSends("X-ROW-GOOD", "100000000000");
    const Engine engine = Start();
    // Logging in while the Center is up leaves the engine with its settings and a ticket, so what
    // fails below is the query and not the login.
    ASSERT_EQ(ZSDKMain_Authenticate(engine), 0);
    center.Stop(1);

    EXPECT_EQ(ZSDKClass_GetVirusThreatLevel(Classify(engine, FilePart("a.exe", "MZ"))), ZSDK_VOD_MEDIUM);
    EXPECT_EQ(Classify(engine, FilePart("a.pdf", "%PDF")), nullptr);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_COMM, ZSDK_ERROR_CONNECTION_FAILED));
}

TEST_F(Classification, TellsRealNonDeliveryReportsFromForgedOnes) {
    Login().SetCategories({.texts = {"Undeliverable:"}});
    for (const char* key : {"X-NDR2-Enabled", "X-NDR2-MsgId-Enabled"}) CenterSends(key, "1");
    CenterSends("X-NDR2-TrueClassID", "1");  // these count from 1
    // In the reference text a 1 comes out as "cl=0" and this 5 as "cl=4".
    CenterSends("X-NDR2-FalseClassID", "5");
    const Engine engine = Start("Message-ID=ours.test,other.test");
    // The report's own Message-ID lies in other.test, which the settings list, yet the first case
    // below counts as forged. What decides is the id quoted in the body.
    const std::string header =
        "From: daemon@far.test\r\nMessage-ID: <1@other.test>\r\nSubject: UNDELIVERABLE: hi\r\n\r\n";

    const Class forged = Classify(engine, header + "Message-ID: <2@theirs.test>\r\n");
    EXPECT_THAT(RefId(forged), HasSubstr("cl=4,cld=1,fgs=256"));
    EXPECT_EQ(Sent("description"), "msgtype:ndr-invalid,\n");
    EXPECT_EQ(Sent("subject") + Sent("from") + Sent("domain"), "hi\nfar.test\n");

    // The quoted line may start with a mark and be written in any case. Of an id with two @ signs
    // the part after the last one counts: OURS.test matches ours.test, and the description spells
    // it as the settings do.
    EXPECT_THAT(RefId(Classify(engine, header + "> message-id: <a@b@OURS.test>\r\n")), HasSubstr("cl=0"));
    EXPECT_EQ(Sent("description"), "msgtype:ndr-msgid_ours.test,\n");
}

TEST_F(Classification, ShowsTheSignatureOnlyForAnAccessTag) {
    const Class result = Classify(Start(), spam);
    for (const char* tag : {"gorb-sevumaly", "voza-radedizo"}) {
        EXPECT_THAT(Take(ZSDKClass_GetSignature(result, tag)), StartsWith("x-subject: open=cheap pills,"));
    }
    // A tag must match to the letter, so other case or a trailing blank gives an empty text. The
    // cast gives the null the type of the other elements, without which the list's type could not
    // be deduced.
    for (const char* tag : {"", "Gorb-sevumaly", "gorb-sevumaly ", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(Take(ZSDKClass_GetSignature(result, tag)), "");
    }
}

TEST_F(Classification, ReportsBadArgumentsAndBadReplies) {
    const Engine engine = Start("ProtocolRetries=100");
    EXPECT_EQ(ZSDKMain_ClassifyMessage(engine, nullptr, 0), nullptr);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3, "Invalid Message Argument"));
    EXPECT_EQ(ZSDKMain_ParseMessage(engine, Message(ZSDKMain_CreateMessage(engine))), nullptr);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3, "Message Stream not initialized - Header"));
    EXPECT_EQ(ZSDKMain_AddToCache(engine, nullptr), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3, "Invalid Class Argument"));

    const auto head = [] { return standin::Writer().Text16("r").U32(0).U8(1).U8(0).U32(0).U32(0).U32(0); };
    const auto forAttachments = [&](const char* lines) {
        return head().Raw(std::string(16, '\0')).Text16(lines).Bytes();
    };
    // The mail has one attachment, with index 0, so a line for index 1 is refused, whether its
    // name is in capitals or it follows an empty line. A reply that ends after its head is
    // reported as a reading error.
    const std::tuple<std::string, int32_t, const char*> replies[] = {
        {head().U16(1).U16(0x101).Bytes(), 400, "Bad response value index"},
        {forAttachments("ATR: 1, , , \r\n"), 400, "Bad response index"},
        {forAttachments("\r\natr: 1, , , \r\n"), 400, "Bad response index"},
        {forAttachments("atr:\r\n"), 400, "ClassifyMessage return bad response "},
        {head().Bytes(), 1, "reqio exception: 1026"},
    };
    const std::string mail = MailAbout("hi", {FilePart("a.exe", "MZ")});
    for (const auto& [body, code, text] : replies) {
        center.Script({.op = Op::ClassifyMessage, .replyBody = body});
        EXPECT_EQ(Classify(engine, mail), nullptr);
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, code, StartsWith(text)));
    }
    // One error for each of the five replies. The null message at the start was rejected without
    // being counted here.
    EXPECT_EQ(Counter(engine, "VornTotalClassifyMessageErrors"), 5);

    center.Script({.op = Op::ClassifyMessage, .replyBody = forAttachments("atr: 0,0\\,2\r\natr: 0\r\n")});
    EXPECT_THAT(RefId(Classify(engine, mail)), HasSubstr("vl=0"));
}

TEST_F(Classification, CallsBackExactlyOnceHoweverTheCallEnds) {
    const struct {
        const char* name;
        const char* keys;
        bool knownBefore;
        std::optional<standin::Fault> fault;
        // True where the callback must have run before the asynchronous call returns, because
        // nothing was queued: the answer was known, the login failed, or there are no threads to
        // queue on.
        bool callsBackAtOnce;
        const char* error;
    } cases[] = {
        {"queued", "", false, {}, false, nullptr},
        {"no threads to queue on", "WebSecZeroLatencyMode=0", false, {}, true, nullptr},
        {"settled locally", "", true, {}, true, nullptr},
        {"dropped", "", false, standin::Fault{.op = Op::ClassifyMessage, .times = -1, .drop = true}, false, "network"},
        {"refused", "", false, standin::Fault{.op = Op::ClassifyMessage, .opStatus = 7, .statusText = "no"}, false,
         "no"},
        {"no login", "", false, standin::Fault{.op = Op::Auth, .status = 513, .statusText = "who"}, true, "who"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AsyncCall call;
        Engine engine = Start(c.keys);
        if (c.knownBefore) Classify(engine, spam);
        // Scripted after the first classification, so that the fault is left for the asynchronous
        // call. A login fault still comes in time, as Start does not log in by itself.
        if (c.fault) center.Script(*c.fault);

        Mail mail(engine, spam);
        EXPECT_EQ(ZSDKMain_ClassifyMessageAsync(engine, mail, 0, call), nullptr);
        // The query may still be queued here, so closing the mail checks that the engine needs
        // nothing more from it.
        mail.Close();
        EXPECT_TRUE(c.callsBackAtOnce ? call.finished + call.failed == 1 : call.Wait());
        if (c.error) {
            EXPECT_THAT(call.errorText, HasSubstr(c.error));
        } else {
            EXPECT_EQ(ZSDKClass_GetClass(Class(ZSDKAsyncContext_GetClass(call))), ZSDK_CLASS_CONFIRMED);
            EXPECT_THAT(RefId(Classify(engine, spam)), HasSubstr(",sh,"));
        }
        // Shutting the engine down must not bring a second callback for a call that has already
        // ended.
        engine.Reset();
        EXPECT_EQ(call.finished + call.failed, 1);
        center.ClearFaults();
    }
}

TEST_F(Classification, CallsBackEvenWhenTheHostsOwnCodeThrows) {
    const AsyncCall call;
    const Engine engine = Start();
    const Stream stream(ZSDKStream_Create());
    // An int is thrown, which a handler for std::exception would not catch. The call still ends in
    // one failed callback, with code 0 and no text.
    ZSDKStream_SetSeekCallback(stream, [](void*, int32_t) -> int32_t { throw 42; });
    const Message message(ZSDKMain_CreateMessage(engine));
    ZSDKMessage_SetStream(message, stream);

    ZSDKMain_ClassifyMessageAsync(engine, message, 0, call);
    EXPECT_EQ(call.failed, 1);
    EXPECT_EQ(std::to_string(call.errorCode) + call.errorText, "0");
}

TEST_F(Classification, OutlivesAContextThatIsClosedWhileTheQueryIsQueued) {
    // The delay keeps the query open while the block below ends and closes the context, so the
    // callback and its data must work without the host's handle.
    center.Script({.op = Op::ClassifyMessage, .delay = std::chrono::milliseconds(50)});
    std::atomic<int> finished = 0;
    const Engine engine = Start();
    Mail mail(engine, spam);
    {
        const AsyncContext context(ZSDKAsyncContext_CreateAsyncContext());
        ZSDKAsyncContext_SetData(context, &finished);
        ZSDKAsyncContext_SetOnFinishCallback(context, [](void* count) { ++*static_cast<std::atomic<int>*>(count); });
        ZSDKMain_ClassifyMessageAsync(engine, mail, 0, context);
        mail.Close();
    }
    EXPECT_TRUE(Eventually([&] { return finished == 1; }));
}

TEST_F(Classification, AnalysesNoMoreMessagesAtOnceThanCpuConcurrencyAllows) {
    struct Readers {
        std::atomic<int> now = 0;
        std::atomic<bool> overlapped = false;
    } readers;
    const Engine engine = Start("CpuConcurrency=1;NetworkConcurrency=1");
    ASSERT_EQ(ZSDKMain_Authenticate(engine), 0);

    const auto classifySome = [&] {
        const Stream stream(ZSDKStream_Create());
        ZSDKStream_SetContext(stream, &readers);
        ZSDKStream_SetSeekCallback(stream, [](void*, int32_t) { return 0; });
        // Each read lasts a millisecond, so that two analyses at once would meet here. The flag
        // stays set once raised, because the counter is back at 0 when the test looks. Reporting 0
        // bytes ends the message, which is thus empty.
        ZSDKStream_SetReadCallback(stream, [](void* context, void*, int32_t, int32_t* count) {
            auto& shared = *static_cast<Readers*>(context);
            if (++shared.now > 1) shared.overlapped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --shared.now;
            return *count = 0;
        });
        const Message message(ZSDKMain_CreateMessage(engine));
        ZSDKMessage_SetStream(message, stream);
        for (int i = 0; i < 20; ++i) EXPECT_NE(Class(ZSDKMain_ClassifyMessage(engine, message, 0)), nullptr);
    };
    {
        const std::jthread threads[] = {std::jthread(classifySome), std::jthread(classifySome),
                                        std::jthread(classifySome)};
    }
    EXPECT_FALSE(readers.overlapped);
    // Three threads make 20 calls each. All 60 reach the Center, so an empty message is not
    // answered from the cache.
    EXPECT_EQ(QueryCount(), 60u);
}

}  // namespace
}  // namespace test

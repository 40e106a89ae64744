/*
 * Checks the text signature that an engine builds for a mail, from sender addresses and links to
 * attachment records and digests. Where a test needs values from the Center it hands them to
 * CenterSends first, then starts an engine with a key string, feeds it a Mail and reads the text
 * that SignatureOf returns. One test compares that text as a whole; most of the others pull out
 * the lines of one name with ValuesOf, or the digests of one attachment with DigestsOf. Later
 * tests build deep, large or oddly shaped mails to pin down where reading stops and what the
 * signature still says then.
 */
#include <functional>
#include <optional>
#include <sstream>

#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/message_fixture.hpp"
#include "tests/e2e/support/small_stack.hpp"
#include "tests/support/trace_reader.hpp"

namespace test {
namespace {

using standin::MakeZip;
using testing::HasSubstr;
using testing::Not;

// The values of the lines of that name, each followed by "|", without "open=" and the hash behind it.
std::string ValuesOf(const std::string& signature, const std::string& name) {
    // getline leaves the "\r" on each line, so the length cuts off three characters besides the
    // name: ": " in front and "\r" behind. "x-url: open=a.test,hash=Zz==\r" gives "a.test|", while
    // a value without "open=", such as "size=1,ext=doc", is kept whole. A name with no line gives
    // an empty string.
    std::istringstream lines(signature);
    std::string values;
    for (std::string line; std::getline(lines, line);) {
        // The ": " keeps a name from matching a longer one: "x-attachment" must not take in
        // "x-attachment-end", nor "x-url" the line "x-url-eval-rules".
        if (!line.starts_with(name + ": ")) continue;
        line = line.substr(name.size() + 2, line.size() - name.size() - 3);
        // rfind looks for the last ",hash=", so a value that holds this text itself is not cut
        // short.
        values += (line.starts_with("open=") ? line.substr(5, line.rfind(",hash=") - 5) : line) + '|';
    }
    return values;
}

class Signatures : public MessageFixture {
protected:
    // Starts an engine of its own on each call, so nothing carries over from one call to the next.
    // Tests that share an engine between mails call SignatureOf directly instead. The Mail is a
    // temporary that is gone before the engine is.
    std::string Parse(const std::string& bytes, const std::string& keys = "") const {
        const Engine engine = Start(keys);
        return SignatureOf(engine, Mail(engine, bytes));
    }
};

// Builds a mail with four parts: HTML with a link, a binary file, the given zip and a forwarded
// message that has a file of its own. The expected text in
// DescribeARichMessageHoweverTheHostCutsIt depends on these bytes, so a change here changes
// digests there.
std::string RichMessage(const std::string& zip) {
    std::string pdf;
    // Runs through the byte values 0 to 250 again and again, zero, line feed and carriage return
    // included, so the digests are taken over binary content.
    for (int i = 0; i < 2500; ++i) pdf += static_cast<char>(i % 251);
    // The link can be read only after two decodings. Quoted-printable turns "=3D" into "=" and
    // joins "shop.exam" and "ple.com" over the soft line break, then the entity "&#104;" becomes
    // the "h" of "http".
    const std::string html =
        "Content-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "<a href=3D\"&#104;ttp://shop.exam=\r\nple.com/sale\">Our menu has been renewed for the season</a>";
    // Of the forwarded message only the file reaches the signature: note.js gets a record, but
    // not-ours.example.net must not appear among the links.
    const std::string forwarded =
        Multipart({TextPart("http://not-ours.example.net/ "), FilePart("note.js", "alert('fifteen')")}, "inner");
    return "Received: from abc [192.168.1.1] by mx\r\n"
           "Received: from mail.example.org ([203.0.113.9])\r\n\tby abc\r\n"
           "Received: from origin (198.51.100.7)\r\n"
           "From: Ann <ann@mail.example.org>\r\n"
           "Subject: =?UTF-8?Q?Caf=C3=A9_Menu?= for you\r\n" +
           Multipart({html, FilePart("Report.PDF", pdf), FilePart("pack.zip", zip), FilePart("old.eml", forwarded)});
}

// The digests come from Python's hashlib.
TEST_F(Signatures, DescribeARichMessageHoweverTheHostCutsIt) {
    CenterSends("X-EXT-SET-G2", "rar");
    // The program lies two zips deep and in a folder. It comes out as "run.exe", without the
    // folder and in lower case, while readme.txt and inner.zip get no record.
    const std::string zip = MakeZip({{"readme.txt", "text"}, {"inner.zip", MakeZip({{"bin/RUN.exe", "MZ123"}})}});
    const std::string zipSize = "size=" + std::to_string(zip.size());
    // Order counts here, as the whole text is compared. The record of run.exe carries the size of
    // the attached pack.zip, not that of its own five bytes. The subject lines are in lower case,
    // but x-subject-body keeps the case of the first 12 characters, "Café Menu fo". The rule lines
    // at the end are present even though they have no values.
    const std::string expected =
        "x-sender-ip: open=203.0.113.9,hash=gibQX/gR22GaRm0XsLLRuw==\r\n"
        "x-sender-ip: open=1_198.51.100.7,hash=wgjiPLMlC6+xjCy3flJDVA==\r\n"
        "x-subject: open=café menu for you,hash=QnaMH3k3zm25t4k5j4c1ng==\r\n"
        "x-apx-subject: open=café menu for you,hash=QnaMH3k3zm25t4k5j4c1ng==\r\n"
        "x-domain: open=mail.example.org,hash=NNirvyVzwunC8TBd5SdGtQ==\r\n"
        "x-domain: open=example.org,hash=G99y4E1rUMgqSMfk3TjMaQ==\r\n"
        "x-from-address: open=ann@mail.example.org,hash=cpa3GfZWI6/nQn+xTMn5bw==\r\n"
        "x-subject-body: open=sb1|Café Menu fo|epxcmees,hash=bj6LagVzjz+hVKZFBbL96g==\r\n"
        "x-url: open=shop.example.com,hash=9A2bL27ux44Wm8QBd5B7/w==\r\n"
        "x-url: open=example.com,hash=Wrq9YDsieAMC3Y2DSY5Rcg==\r\n"
        "x-fullurl: shop.example.com/sale\r\n"
        "x-attachment: size=2500,ext=pdf\r\n"
        "x-name: open=report.pdf,hash=XGgT9J37opLMEAjtzhyQ4g==\r\n"
        "x-fullchksum: hash=urvZ1j3KmcuNTMBUunCCnQ==\r\n"
        "x-fullchksum256: hash=p1xbFG862dLm5UZS5x62odIG/7E0i+0sL0O1HdqsD4g=\r\n"
        "x-att-body: hash=1_Y70Vz2W1l82OYFbXnnlIYw==\r\n"
        "x-att-body: hash=2_mIbI0HkKeXrvHekr/xpVXg==\r\n"
        "x-attachment-end: \r\n"
        "x-attachment: " +
        zipSize +
        ",ext=zip\r\n"
        "x-name: open=pack.zip,hash=5klekErrQFch+Gz71AfBKA==\r\n"
        "x-attachment-end: \r\n"
        "x-attachment: " +
        zipSize +
        ",ext=exe\r\n"
        "x-name: open=run.exe,hash=iH9UMozLy99Bh4eK0ITWjg==\r\n"
        "x-fullchksum: hash=JM/owjgZbuxeOZ00/ukZYw==\r\n"
        "x-att-body: hash=2_VJ7JXfY3VUGOPqsFqdAIAA==\r\n"
        "x-attachment-end: \r\n"
        "x-attachment: size=16,ext=js\r\n"
        "x-name: open=note.js,hash=2Cr4QIk2lu77lzmzXWoeMw==\r\n"
        "x-fullchksum: hash=Xm6BY85ZGZLU+t37UJZNNA==\r\n"
        "x-att-body: hash=2_+IyMm6+cSdNjXqo5LpU79g==\r\n"
        "x-attachment-end: \r\n"
        "x-rfc822-rules: \r\nx-txt-html-rules: \r\nx-before-compound-rules: \r\nx-after-compound-rules: \r\n"
        "x-before-compound-rulesLV: \r\nx-after-compound-rulesLV: \r\nx-rfc-822-eval-rules: \r\nx-eval-rules: \r\n"
        "x-url-eval-rules: \r\nx-rfc-822-eval-rulesLV: \r\nx-eval-rulesLV: \r\nx-url-eval-rulesLV: \r\n"
        "x-final-rule: \r\n"
        "x-ruletag: rfc822=,txthtml=,fixed-rfc822=,fixed-txthtml=,compound-before=,eval-rfc822=,eval=,eval-url=\r\n";

    const Engine engine = Start();
    // Chunks of 7 bytes split header names, encoded words and boundaries, and the text must still
    // equal that for 4096. Both rounds use the same engine, so the first mail must leave nothing
    // behind that alters the second.
    for (const size_t chunk : {4096, 7}) {
        const Mail mail(engine, RichMessage(zip), chunk);
        ZSDKEnvelope_SetSenderIP(mail.GetEnvelope(), "203.0.113.9");
        EXPECT_EQ(SignatureOf(engine, mail), expected) << chunk;
        // The test adds no recipient, yet the list holds one after the signature is made.
        EXPECT_EQ(ZSDKRecipients_GetCount(Recipients(ZSDKEnvelope_GetRecipients(mail.GetEnvelope()))), 1);
    }
    // Making a signature sends no query and leaves no file in the folder.
    EXPECT_EQ(QueryCount(), 0u);
    EXPECT_THAT(folder.Files(), testing::IsEmpty());
}

TEST_F(Signatures, CountTheRecipientsThatTheHostAddsAndKeepNoneOfThem) {
    const Engine engine = Start();
    const Mail mail(engine, MailAbout("hi"));
    const Recipients recipients(ZSDKEnvelope_GetRecipients(mail.GetEnvelope()));
    // The same address counts each time it is added, so three equal ones make three.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(ZSDKRecipients_Add(recipients, "a@example.org"), 0);
    SignatureOf(engine, mail);
    EXPECT_EQ(ZSDKRecipients_GetCount(recipients), 3) << "only an empty list gains one";
}

TEST_F(Signatures, NameTheSenderAndTheRelaysBeyondIt) {
    CenterSends("X-IPV6SenderIP-Masks", "32");
    const std::string chain =
        "Received: from a [198.51.100.1]\r\nReceived: from b [203.0.113.2]\r\nX-Originating-IP: [192.0.2.3]\r\n\r\n";
    const struct {
        const char* keys;
        const char* given;
        const char* sender;
        const char* values;
    } cases[] = {
        {"", "no address", "", "1_198.51.100.1|1_203.0.113.2|1_192.0.2.3|"},
        {"", "0xCB.0.113.2", "203.0.113.2", "203.0.113.2|1_192.0.2.3|"},
        {"MaxExtIPs=1", "192.0.2.9", "192.0.2.9", "192.0.2.9|1_198.51.100.1|"},
        {"IP_ignore_list=198.51.100.0:255.255.255.0", "192.0.2.9", "203.0.113.2", "192.0.2.9|1_192.0.2.3|"},
        {"IP_ignore_list=128.0.0.0:128.0.0.0", "192.0.2.9", "192.0.2.9", "192.0.2.9|"},
        {"MaxExtIPs=0", "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001",
         "2001:0db8:0000:0000:0000:0000:0000:0001|2_2001:0db8:0000:0000:0000:0000:0000:0000|"},
    };
    for (const auto& c : cases) {
        const Engine engine = Start(c.keys);
        const Mail mail(engine, chain);
        ZSDKEnvelope_SetSenderIP(mail.GetEnvelope(), c.given);
        EXPECT_EQ(ValuesOf(SignatureOf(engine, mail), "x-sender-ip"), c.values) << c.keys;
        EXPECT_EQ(Take(ZSDKEnvelope_GetSenderIP(mail.GetEnvelope())), c.sender) << c.keys;
    }
}

TEST_F(Signatures, TakeTheSendersIdentitiesInTheirOrder) {
    CenterSends("X-ReplyToPrefixNew", "r:");
    const struct {
        const char* headers;
        const char* addresses;
    } cases[] = {
        {"From: f@a.test\r\n", "f@a.test|env@e.test|"},
        {"From: f@a.test\r\nList-Unsubscribe: <mailto:u@l.test>\r\nSender: s@b.test\r\n", "s@b.test|f@a.test|"},
        {"List-Unsubscribe: <mailto:u@l.test?subject=x>, <http://l.test/>\r\n", "u@l.test|"},
        {"Sender: s@b.test\r\nFrom: f@a.test\r\nReply-To: other@a.test\r\n", "s@b.test|f@a.test|"},
        {"Sender: s@b.test\r\nFrom: f@a.test\r\nReply-To: x@c.test\r\n", "s@b.test|f@a.test|r:x@c.test|"},
        {"\r\nFrom: body@a.test\r\n", "env@e.test|"},
    };
    const Engine engine = Start();
    for (const auto& c : cases) {
        const Mail mail(engine, std::string(c.headers) + "\r\n");
        ZSDKEnvelope_SetMailfrom(mail.GetEnvelope(), "env@e.test");
        EXPECT_EQ(ValuesOf(SignatureOf(engine, mail), "x-from-address"), c.addresses) << c.headers;
        EXPECT_EQ(Take(ZSDKEnvelope_GetMailfrom(mail.GetEnvelope())), "env@e.test");
    }
}

TEST_F(Signatures, HoldLinksInTheFormsThatTheCenterAsksFor) {
    CenterSends("X-ReportFullURL", "1");
    CenterSends("X-FullURLDisassemblies", "0,1,2");
    CenterSends("X-SDF-Domains", "pages.test");
    CenterSends("X-MailPrefix", "_m");
    // One link has a port and a two-step path, one lies on a domain listed in X-SDF-Domains, and
    // one is a mail address.
    const std::string signature = Parse(TextPart("http://a.test:8080/x/y mailto:me@b.test http://pages.test/joe"));

    EXPECT_EQ(ValuesOf(signature, "x-fullurl"), "a.test:8080/x/y|a.test:8080|a.test:8080/x|pages.test/joe|pages.test|");
    // The folder "joe" becomes part of a host name because pages.test is a listed domain. The full
    // forms follow the hosts, and pages.test stands here once although x-fullurl has it too.
    EXPECT_EQ(ValuesOf(signature, "x-url"),
              "/joe.zylosubfolder.pages.test|pages.test|a.test|a.test:8080/x/y|a.test:8080|a.test:8080/x|"
              "pages.test/joe|");
    // Despite the name X-MailPrefix, its value is put behind the domain of a mail address. Such a
    // domain goes to x-domain and not to x-url.
    EXPECT_EQ(ValuesOf(signature, "x-domain"), "b.test_m|");
}

TEST_F(Signatures, ReadAsTextOnlyWhatIsText) {
    const std::string link = "\r\n\r\nhttp://a.test/ ";
    // A part without a type is read as text, but one with a file name is not, even if it is
    // text/plain. A file name on a multipart does not keep the parts inside from being read. The
    // link must also be found when the closing boundary is absent and the mail ends right behind
    // it, and when the subject decodes to a zero byte.
    const struct {
        std::string message;
        bool found;
    } cases[] = {
        {"Subject: none" + link, true},
        {"Content-Type: text/calendar" + link, false},
        {"Content-Type: text/plain; name=a.txt" + link, false},
        {"Content-Disposition: inline; filename=a.gif\r\n" + Multipart({"Content-Type: text/plain" + link}), true},
        {"Content-Type: message/rfc822\r\n\r\nSubject: inner" + link, true},
        {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\ncut off at http://a.test", true},
        {"Subject: =?UTF-8?Q?a=00b?=" + link, true},
    };
    const Engine engine = Start();
    for (const auto& c : cases) {
        EXPECT_EQ(ValuesOf(SignatureOf(engine, Mail(engine, c.message)), "x-url"), c.found ? "a.test|" : "")
            << c.message;
    }
}

TEST_F(Signatures, JudgeAttachmentsByNameThenByType) {
    CenterSends("X-CONTENT-TYPES", "application/x-foo=pdf,application/octet-stream=exe");
    CenterSends("X-EXT-SET-G2", "zipnr,gif");
    // The contents are 1 to 7 bytes long, so the size in a record tells which part it belongs to.
    // Sizes 3 and 7 are absent below because unknown.bin and picture.gif get no record.
    const std::string signature =
        Parse(MailAbout("files", {FilePart("C:/tmp/My   File.DOC", "1"), FilePart("=?UTF-8?B?w6kuZXhl?=", "22"),
                                  FilePart("unknown.bin", "333"), FilePart("mapped.bin", "4444", "application/x-foo"),
                                  "Content-ID: <1>\r\nContent-Type: application/x-foo; name=site.com\r\n\r\n55555",
                                  FilePart("broken.zip", "666666"), FilePart("picture.gif", "7")}));

    // The path in front of the name is cut off, and the three spaces in it come out as two.
    EXPECT_EQ(ValuesOf(signature, "x-name"), "my  file.doc|é.exe|mapped.bin|site.com|broken.zip|");
    // The mapped type decides for mapped.bin and also for site.com, in spite of its own extension.
    // The content of broken.zip is no zip, which gives "zipnr".
    EXPECT_EQ(ValuesOf(signature, "x-attachment"),
              "size=1,ext=doc|size=2,ext=exe|size=4,ext=pdf|size=5,ext=pdf|size=6,ext=zipnr|");
    EXPECT_EQ(ValuesOf(Parse(FilePart("a.exe", "1"), "VodEnabled=0"), "x-name"), "");
}

TEST_F(Signatures, OpenArchivesAsFarAsTheLimitsAllow) {
    CenterSends("X-EXT-SET-G2", "zipin");
    const std::string inner = MakeZip({{"deep.exe", "1"}});
    const std::string zip = MakeZip({{"i.zip", inner}, {"j.zip", inner}, {"last.exe", "1"}});
    const std::string mail = MailAbout("zips", {FilePart("a.zip", zip), FilePart("b.zip", zip)});
    // A nested zip that is opened gives way to its contents, and one that stays closed is recorded
    // by name. With a limit of 2 extracted files only the first i.zip is opened, and b.zip gets no
    // fresh allowance. MaxZipIn=1 leaves each zip its first entry, and a depth of 0 still lists
    // the entries of the attached zip.
    const struct {
        const char* keys;
        const char* names;
    } cases[] = {
        {"", "a.zip|deep.exe|deep.exe|last.exe|b.zip|deep.exe|deep.exe|last.exe|"},
        {"MaxFilesToExtractFromArchive=2", "a.zip|deep.exe|j.zip|last.exe|b.zip|i.zip|j.zip|last.exe|"},
        {"MaxZipRecursiveDepth=1;MaxZipIn=1", "a.zip|i.zip|b.zip|i.zip|"},
        {"MaxZipRecursiveDepth=0", "a.zip|i.zip|j.zip|last.exe|b.zip|i.zip|j.zip|last.exe|"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValuesOf(Parse(mail, c.keys), "x-name"), c.names) << c.keys;
}

TEST_F(Signatures, ComeOutTheSameForAnEndlessLine) {
    CenterSends("X-MailPrefix", "_m");
    // Neither the "--next" in mid-line nor the line of dashes may end the part. The digest below
    // is that of the whole content, so a byte cut off at either place would show.
    const std::string content = std::string(300000, 'x') + "--next\r\n" + std::string(300000, '-');
    const std::string path(300000, 'p');
    // The same long text is a link to a.test and, because of the "@", also a mail address with the
    // domain b.test, so it must show up under both names.
    const std::string mail = Multipart({TextPart("http://a.test/" + path + "@b.test/" + path + ' '),
                                        "Content-Type: a/b; name=a.exe\r\n\r\n" + content});
    const Engine engine = Start();
    for (const size_t chunk : {4096, 1}) {
        const std::string signature = SignatureOf(engine, Mail(engine, mail, chunk));
        EXPECT_EQ(ValuesOf(signature, "x-url"), "a.test|");
        EXPECT_THAT(ValuesOf(signature, "x-domain"), testing::StartsWith("b.test/ppp"));
        EXPECT_EQ(ValuesOf(signature, "x-fullchksum"), "hash=" + standin::ValueHash(content) + '|');
    }
}

TEST_F(Signatures, StayBoundedOnHostileMail) {
    // The type says text/plain, so it is the name m.eml that makes each layer an attached message.
    const auto forwarded = [](int times) {
        std::string mail;
        for (int i = 0; i < times; ++i) mail += "Content-Type: text/plain; name=m.eml\r\n\r\n";
        return mail + FilePart("core.exe", "1");
    };
    EXPECT_THAT(Parse(forwarded(51)), HasSubstr("core.exe"));
    // x-ruletag is the last line of a signature, so finding it shows that the text was finished
    // even though the program was too deep to be reached.
    EXPECT_THAT(Parse(forwarded(10000)), testing::AllOf(HasSubstr("x-ruletag"), Not(HasSubstr("core.exe"))));

    const std::vector<standin::ZipEntry> many(150, {"a.exe", "1"});
    // Each name ends in one "|", so this counts names: the 150 entries are cut off at a total of
    // 100.
    EXPECT_EQ(std::ranges::count(ValuesOf(Parse(FilePart("a.zip", MakeZip(many))), "x-name"), '|'), 100);

    // Unpacked in full this would be 20 to the power of 5 messages. What comes behind it is still seen.
    std::string bomb(200000, ' ');
    // Each round packs the mail so far 20 times into a new zip. Five rounds make 3,200,000
    // messages of 200,000 bytes, about 640 GB if unpacked in full.
    for (int level = 0; level < 5; ++level) {
        bomb = FilePart("z.zip", MakeZip(std::vector<standin::ZipEntry>(20, {"m.eml", bomb})));
    }
    EXPECT_THAT(Parse(MailAbout("bomb", {bomb, TextPart("http://after.test/ ")})), HasSubstr("after.test"));
}

// Messages attached one inside the other, the last with a program, each message `levels` multiparts deep.
std::string AttachedInParts(int messages, int levels, int levelsOfTheLast) {
    // Builds from the inside out: message number `messages` holds the program, and message 0 is
    // the mail itself and gets no m.eml header. That makes one message more than are attached, so
    // (5, 60, 60) gives 6 x 60 = 360 multiparts.
    std::string mail = FilePart("core.exe", "1");
    for (int message = messages; message >= 0; --message) {
        const int depth = message == messages ? levelsOfTheLast : levels;
        for (int level = depth; level > 0; --level) {
            // The boundary is unique to its message and level, such as "m1l2", so the end of an
            // inner multipart cannot be taken for that of an outer one.
            mail = Multipart({mail}, "m" + std::to_string(message) + "l" + std::to_string(level));
        }
        if (message > 0) mail = "Content-Type: text/plain; name=m.eml\r\n\r\n" + mail;
    }
    return mail;
}

TEST_F(Signatures, ReadAttachedMessagesAsDeepAsTheirPartsGoOnASmallStack) {
    // The 360 multiparts of the first row are read although 101 within a single message are too
    // many, so levels count afresh in each message. The last two rows go past one limit each: 52
    // attached messages with hardly any parts, then 101 levels in the last message.
    const struct {
        int messages;
        int levels;
        int levelsOfTheLast;
        bool seen;
    } cases[] = {
        {5, 60, 60, true},
        {51, kDeepestParts, kDeepestParts, true},
        {52, 1, 1, false},
        {1, 100, 101, false},
    };
    const Engine engine = Start();
    for (const auto& c : cases) {
        const std::string mail = AttachedInParts(c.messages, c.levels, c.levelsOfTheLast);
        std::string names;
        // The engine is started on the stack of the test. Only the Mail and the making of its
        // signature run on the small one, and the result is compared outside.
        RunOnStackOf(kSmallestStack, [&] { names = ValuesOf(SignatureOf(engine, Mail(engine, mail)), "x-name"); });
        EXPECT_EQ(names, c.seen ? "core.exe|" : "") << c.messages << " messages, " << c.levelsOfTheLast << " levels";
    }

    // Embedded messages one inside the other as deep as their levels go, and a message of every kind of part, come
    // out as on the stack of the test.
    std::string embedded = RichMessage(MakeZip({{"inner.zip", MakeZip({{"a.exe", "MZ"}})}}));
    // Each round adds two levels, a multipart and the message embedded in it, hence half of
    // kDeepestParts.
    for (int level = 0; level < kDeepestParts / 2; ++level) {
        embedded = Multipart({"Content-Type: message/rfc822\r\n\r\n" + embedded}, "e" + std::to_string(level));
    }
    for (const std::string& mail : {RichMessage(MakeZip({{"a.exe", "MZ"}})), embedded}) {
        std::string signature;
        RunOnStackOf(kSmallestStack, [&] { signature = SignatureOf(engine, Mail(engine, mail)); });
        EXPECT_EQ(signature, SignatureOf(engine, Mail(engine, mail)));
    }
}

// A header too large for its part, at the bottom of the deepest mail, is traced on the smallest stack too, whether
// somebody listens or not.
TEST_F(Signatures, TraceFromTheBottomOfTheDeepestMailOnASmallStack) {
    const Engine engine = Start();
    std::string mail = AttachedInParts(51, kDeepestParts, kDeepestParts);
    const size_t program = mail.find("Content-Disposition: attachment; filename=\"core.exe\"");
    // If the text were not found, npos + 2 would wrap round to 1 and the long field would land
    // near the start of the mail instead of in the deepest part.
    ASSERT_NE(program, mail.npos);
    // Behind the fields that make the part a file, which are still read.
    mail.insert(mail.find("\r\n", program) + 2, "X-Long: " + std::string(12'000, 'x') + "\r\n");
    for (const bool listens : {false, true}) {
        // The reader has to exist before the mail is read, or the trace would have nobody to take
        // it. It ends with its round.
        std::optional<TraceReader> trace;
        if (listens) trace.emplace(Writer::SharedLibrary);
        std::string names;
        RunOnStackOf(kSmallestStack, [&] { names = ValuesOf(SignatureOf(engine, Mail(engine, mail)), "x-name"); });
        EXPECT_EQ(names, "core.exe|") << listens;
        if (trace) {
            EXPECT_TRUE(trace->WaitFor("headers accumulated are too large"));
        }
    }
}

// The digest lines of the first attachment record with that extension.
std::string DigestsOf(const std::string& signature, const std::string& extension) {
    // The line end in the search text makes the extension match exactly, so "zip" does not find a
    // "zipnr" record. If the record has no checksum, the search runs on into a later record or
    // finds nothing. The smaller position is then the end of this record, and the result is empty.
    const size_t record = signature.find(",ext=" + extension + "\r\n");
    if (record == signature.npos) return "";
    const size_t end = signature.find("x-attachment-end", record);
    const size_t start = std::min(signature.find("x-fullchksum", record), end);
    return signature.substr(start, end - start);
}

TEST_F(Signatures, DigestEveryRecordedEntryHoweverMuchCameBeforeIt) {
    // Messages that unpack to more than is read of entries that get no record of their own.
    const std::vector<standin::ZipEntry> messages(140, {"m.eml", "Subject: s\r\n\r\n" + std::string(530'000, 'w')});
    const standin::ZipEntry program{"evil.exe", "MZ" + std::string(998, '\x90')};
    std::vector<standin::ZipEntry> entries = messages;
    entries.push_back(program);

    // The digests of the program as the only entry serve as the measure for those behind 140 large
    // messages.
    const std::string alone = DigestsOf(Parse(FilePart("a.zip", MakeZip({program}))), "exe");
    EXPECT_THAT(alone, testing::AllOf(testing::StartsWith("x-fullchksum: hash=" + standin::ValueHash(program.content)),
                                      HasSubstr("x-fullchksum256: "), HasSubstr("x-att-body: ")));
    EXPECT_EQ(DigestsOf(Parse(FilePart("a.zip", MakeZip(entries))), "exe"), alone);
}

// Messages that unpack to more than the budget for entries without a record, with a program behind them.
TEST_F(Signatures, MarkAZipWhoseMessagesTheBudgetLeftUnread) {
    CenterSends("X-EXT-SET-G2", "zipnr");
    const standin::ZipEntry first{"first.exe", "MZ"};
    // Each is cut at the 510 KiB read of an entry: 128 of them stay within the budget, 129 spend it.
    const standin::ZipEntry filler{"m.eml", "Subject: s\r\n\r\n" + std::string(530'000, 'w')};
    const standin::ZipEntry carrier{"n.eml", MailAbout("program", {FilePart("evil.exe", "MZ")})};
    // 128 fillers at 510 KiB make 65,280 KiB, and the message behind them is still read, so
    // evil.exe is named. One more makes 65,790 KiB: evil.exe is missing and the zip is marked
    // "zipnr". first.exe comes before the fillers and is named both times.
    const struct {
        int fillers;
        const char* zipExtension;
        const char* names;
    } cases[] = {
        {128, "zip", "a.zip|first.exe|evil.exe|"},
        {129, "zipnr", "a.zip|first.exe|"},
    };
    for (const auto& c : cases) {
        std::vector<standin::ZipEntry> entries{first};
        entries.insert(entries.end(), c.fillers, filler);
        entries.push_back(carrier);
        const std::string zip = MakeZip(entries);
        const std::string signature = Parse(FilePart("a.zip", zip));
        EXPECT_EQ(ValuesOf(signature, "x-name"), c.names) << c.fillers;
        // The record of the attached zip comes before those of its entries, so the mark has to be
        // on the first value.
        EXPECT_THAT(ValuesOf(signature, "x-attachment"),
                    testing::StartsWith("size=" + std::to_string(zip.size()) + ",ext=" + c.zipExtension + "|"));
    }
}

// Whatever of a zip, at any depth, another zip reader would list and this one leaves out marks the attachment.
TEST_F(Signatures, MarkAZipThatMayHideWhatOtherReadersList) {
    CenterSends("X-EXT-SET-G2", "zipnr,exe");
    const std::string evil = MakeZip({{"evil.exe", "MZ evil"}});
    const std::string readme = MakeZip({{"readme.txt", "hello"}});
    // Begins with the four bytes of a zip's local file header. A reader that walks the file from
    // the front sees an entry there, while one that goes by the directory at the end finds only
    // evil.exe.
    const std::string strayHeader = "PK\x03\x04 stub\n" + evil;
    const struct {
        const char* shape;
        std::string zip;
        const char* extension;
        const char* names;
    } cases[] = {
        {"ordinary", MakeZip({{"in.zip", evil}}), "zip", "a.zip|evil.exe|"},
        {"a stray local header", strayHeader, "zipnr", "a.zip|evil.exe|"},
        {"a stray local header, one zip deep", MakeZip({{"in.zip", strayHeader}}), "zipnr", "a.zip|evil.exe|"},
        {"a stray local header, two zips deep", MakeZip({{"in.zip", MakeZip({{"in.zip", strayHeader}})}}), "zipnr",
         "a.zip|evil.exe|"},
        {"one zip behind another", readme + evil, "zipnr", "a.zip|evil.exe|"},
        {"one zip behind another, one zip deep", MakeZip({{"in.zip", readme + evil}}), "zipnr", "a.zip|evil.exe|"},
        // A zip that cannot be read at all hides nothing from anyone.
        {"no zip inside", MakeZip({{"in.zip", "no zip"}, {"evil.exe", "MZ evil"}}), "zip", "a.zip|evil.exe|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string signature = Parse(FilePart("a.zip", c.zip));
        EXPECT_EQ(ValuesOf(signature, "x-name"), c.names);
        // The "|" closes the extension, so a row that expects "zip" is not met by "zipnr".
        EXPECT_THAT(ValuesOf(signature, "x-attachment"), HasSubstr(std::string(",ext=") + c.extension + "|"));
    }
}

// The body sample is taken from the first two text parts alone, though the Center's positions reach past them.
TEST_F(Signatures, SampleTheBodyFromTheFirstTwoTextPartsAlone) {
    // The two letters fill the second and third text parts, and MailAbout supplies the first.
    const auto sampleOf = [&](char second, char third) {
        const std::string mail =
            MailAbout("Lunch today", {TextPart(std::string(40, second)), TextPart(std::string(60, third))});
        return ValuesOf(Parse(mail), "x-subject-body");
    };
    const std::string sample = sampleOf('a', 'x');
    // Without this, two empty samples would pass as equal below. The last check does the same for
    // the second part: changing its letter must change the sample, which shows that the body is
    // read at all.
    EXPECT_FALSE(sample.empty());
    EXPECT_EQ(sampleOf('a', 'y'), sample) << "the third part";
    EXPECT_NE(sampleOf('b', 'x'), sample) << "the second part";
}

}  // namespace
}  // namespace test

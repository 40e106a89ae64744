#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/async_call.hpp"
#include "tests/e2e/support/message_fixture.hpp"
#include "tests/support/picture.hpp"

namespace test {
namespace {

using standin::Feature;
using standin::MakeZip;
using testing::HasSubstr;
using testing::Not;

// One fingerprint of each picture, worked out by a separate program.
constexpr char kPageValue[] = "51UV2rnnJiE42/PEAUE6nA==";
constexpr char kTileValue[] = "51RWDkGadtxgdaGHTpKSqw==";

class Images : public MessageFixture {
protected:
    const std::string page = EncodePng(TextPicture(320, 240));
    const std::string pagePart = FilePart("Offer, new.png", page, "image/png");
    const std::string tilePart = FilePart("tile.gif", EncodeGif(TextPicture(120, 60)));
};

TEST_F(Images, AreIgnoredByDefault) {
    EXPECT_TRUE(Classify(Start(), MailAbout("offer", {pagePart})));
    EXPECT_EQ(QueryCount(), 1U);
    EXPECT_EQ(Sent("image") + Sent("description"), "");
}

TEST_F(Images, TravelWithTheFirstQueryInModeOne) {
    CenterSends("X-ImageQueryMode", "1");
    Known().Set(Feature::Image, kPageValue, {.spamClass = ZSDK_CLASS_CONFIRMED});

    const Class result = Classify(Start(), MailAbout("offer", {pagePart, pagePart}));
    EXPECT_EQ(ZSDKClass_GetClass(result), ZSDK_CLASS_CONFIRMED);
    EXPECT_EQ(QueryCount(), 1U);
    EXPECT_THAT(Sent("image"), HasSubstr(kPageValue));
    EXPECT_EQ(Sent("description"), "img:offer\\, new.png,png," + std::to_string(page.size()) + "\n");
}

TEST_F(Images, AreDescribedOnOneLineWhateverTheirName) {
    const std::pair<std::string, std::string> cases[] = {
        {"Content-ID: <1>\r\nContent-Type: image/png\r\n\r\n" + page, "img: ,,"},
        {FilePart("=?UTF-8?Q?a.png=0Arng:x,1?=", page), "img:a.png\\nrng:x\\,1,png\\nrng:x\\,1,"},
    };
    const Engine engine = Start("ImageQueryMode=1");
    for (const auto& [part, start] : cases) {
        Classify(engine, MailAbout("offer", {part}));
        EXPECT_EQ(Sent("description"), start + std::to_string(page.size()) + "\n");
    }
}

TEST_F(Images, TravelWithASecondQueryInModeTwoUntilTheCacheKnowsThem) {
    Known().Set(Feature::Image, kPageValue, {.spamClass = ZSDK_CLASS_CONFIRMED});
    const Engine engine = Start("ImageQueryMode=2");

    EXPECT_EQ(ZSDKClass_GetClass(Classify(engine, MailAbout("offer", {pagePart}))), ZSDK_CLASS_CONFIRMED);
    ASSERT_EQ(QueryCount(), 2U);
    auto first = center.Requests(standin::Op::ClassifyMessage).front().fields;
    EXPECT_EQ(first["query"], "1");
    EXPECT_EQ(first["image"] + first["description"], "");
    EXPECT_EQ(Sent("query"), "2");
    EXPECT_EQ(Sent("size"), first["size"]);
    EXPECT_THAT(Sent("image"), HasSubstr(kPageValue));

    EXPECT_EQ(ZSDKClass_GetClass(Classify(engine, MailAbout("another offer", {pagePart}))), ZSDK_CLASS_CONFIRMED);
    EXPECT_EQ(QueryCount(), 3U);
}

TEST_F(Images, NoSecondQueryFollowsAClearAnswerAnAsynchronousOneOrAMailWithFewImages) {
    Known().Set(Feature::Subject, "known offer", {.spamClass = ZSDK_CLASS_BULK});
    AsyncCall call;
    const Engine engine = Start("ImageQueryMode=2");

    EXPECT_EQ(ZSDKClass_GetClass(Classify(engine, MailAbout("known offer", {pagePart}))), ZSDK_CLASS_BULK);
    EXPECT_TRUE(Classify(engine, MailAbout("logo", {tilePart})));
    const Mail mail(engine, MailAbout("later", {pagePart}));
    ZSDKMain_ClassifyMessageAsync(engine, mail, 0, call);
    ASSERT_TRUE(call.Wait());
    EXPECT_EQ(call.finished, 1);
    EXPECT_EQ(QueryCount(), 3U);
}

TEST_F(Images, AFailedSecondQueryFailsTheCall) {
    const Engine engine = Start("ImageQueryMode=2");
    center.Script({.op = standin::Op::ClassifyMessage});
    center.Script({.op = standin::Op::ClassifyMessage, .httpStatus = 500});
    EXPECT_FALSE(Classify(engine, MailAbout("offer", {pagePart})));
    EXPECT_EQ(ZSDKException_GetType(), ZSDK_ERROR_TYPE_COMM);
    EXPECT_EQ(Sent("query"), "2");
}

TEST_F(Images, ShowInTheSignatureWithWhatIsKnownOfTheirPart) {
    const auto line = [](const char* value, int bits) {
        return std::string("x-image: open=") + value + ",hash=" + value + ",open_len=" + std::to_string(bits);
    };
    const auto withDisposition = [&](const std::string& lines) {
        std::string part = pagePart;
        const size_t start = part.find("Content-Disposition");
        return part.replace(start, part.find("\r\n", start) + 2 - start, lines);
    };
    const std::string zipped = FilePart("a.zip", standin::MakeZip({{"b.eml", MailAbout("inner", {pagePart})}}));

    // The bits: 1 attached, 2 small, 4 looks like text.
    const struct {
        std::vector<std::string> parts;
        testing::Matcher<std::string> signature;
    } cases[] = {
        {{pagePart}, HasSubstr(line(kPageValue, 5))},
        {{withDisposition("Content-Disposition: inline\r\n")}, HasSubstr(line(kPageValue, 4))},
        {{"Content-ID: <a>\r\n" + pagePart}, HasSubstr(line(kPageValue, 4))},
        {{withDisposition("")}, Not(HasSubstr("x-image"))},
        {{tilePart, tilePart}, Not(HasSubstr("x-image"))},
        {{tilePart, tilePart, tilePart}, HasSubstr(line(kTileValue, 7))},
        {{zipped}, HasSubstr(line(kPageValue, 5))},
    };
    for (const char* mode : {"ImageQueryMode=1", "ImageQueryMode=2"}) {
        const Engine engine = Start(mode);
        for (const auto& c : cases) {
            for (const size_t maxChunk : {4096, 7}) {
                EXPECT_THAT(SignatureOf(engine, Mail(engine, MailAbout("offer", c.parts), maxChunk)), c.signature)
                    << mode << ", case " << &c - cases << ", chunks of " << maxChunk;
            }
        }
    }
}

TEST_F(Images, OfManyAttachedMessagesAreDecodedOnlyUpToTenOrToTheBudgetOfPixels) {
    // The window of the vast one ends after 40 million pixels.
    const std::string vast = PngFile({.width = 20000, .height = 12000, .depth = 1, .colorType = 0},
                                     std::vector(2001, std::string(20000 / 8, '\0')));
    const Engine engine = Start("ImageQueryMode=1");
    for (const auto& [picture, decoded] : {std::pair{page, 10U}, {vast, 2U}}) {
        const std::string inner = MailAbout("inner", {FilePart("a.png", picture, "image/png")});
        const std::string zip = MakeZip(std::vector<standin::ZipEntry>(12, {"copy.eml", inner}));
        EXPECT_TRUE(Classify(engine, MailAbout("digest " + std::to_string(decoded), {FilePart("a.zip", zip)})));
        const std::string description = Sent("description");
        size_t lines = 0;
        for (size_t at = 0; (at = description.find("img:", at)) != description.npos; ++at) ++lines;
        EXPECT_EQ(lines, decoded);
    }
}

// A message opens 1,000 zips at most, those of attached messages included, and reads no message in a further one.
// The first thousand come as a tree, as one multipart is read only up to its hundredth part.
TEST_F(Images, OfZippedMessagesAreReadInTheFirstThousandZipsAlone) {
    const auto zippedMessageWith = [&](const std::string& name) {
        return FilePart("m.zip", MakeZip({{"m.eml", MailAbout("inner", {FilePart(name, page, "image/png")})}}));
    };
    // Nine times `part`, then `last`.
    const auto tenEndingIn = [](const std::string& part, const std::string& last, const std::string& boundary) {
        std::vector<std::string> parts(9, part);
        parts.push_back(last);
        return Multipart(parts, boundary);
    };
    const std::string zip = FilePart("a.zip", MakeZip({{"a.txt", "text"}}));
    const std::string ten = tenEndingIn(zip, zip, "leaves");
    const std::string hundred = tenEndingIn(ten, ten, "branches");
    const std::string thousand = tenEndingIn(
        hundred, tenEndingIn(ten, tenEndingIn(zip, zippedMessageWith("last.png"), "last"), "branches"), "trunk");
    EXPECT_TRUE(Classify(Start("ImageQueryMode=1"), MailAbout("zips", {thousand, zippedMessageWith("beyond.png")})));
    EXPECT_THAT(Sent("description"), HasSubstr("img:last.png,"));
    EXPECT_THAT(Sent("description"), Not(HasSubstr("beyond.png")));
}

}  // namespace
}  // namespace test

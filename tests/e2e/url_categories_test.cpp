#include <filesystem>

#include "standins/center/url_categories.hpp"
#include "standins/downloads/download_server.hpp"
#include "standins/downloads/packing.hpp"
#include "tests/e2e/support/async_call.hpp"
#include "tests/e2e/support/engine_fixture.hpp"
#include "tests/e2e/support/killed_child.hpp"

namespace test {
namespace {

using standin::Op;
using standin::UrlPattern;
using testing::HasSubstr;

// With this mode the first call already gives the center's answer. Without it the first answer is
// a provisional 0, and the right one comes with a later call.
constexpr char kWait[] = "WebSecZeroLatencyMode=0";
// Answers from what was loaded and sends the center no question; a site that is not in the cache
// gets category 0.
constexpr char kCacheOnly[] = "WebSecZeroLatencyMode=2";

// "<categories> <cache key> <what else holds>"
std::string Describe(ZSDKUrlCat* handle) {
    // Takes over the handle, so callers can pass the result of a call straight in. A null handle
    // becomes the text of the last error, which then shows up in the failed comparison.
    const UrlCat result(handle);
    if (!result) return Take(ZSDKException_GetErrorDescription());
    const uint16_t* categories;
    uint16_t count;
    ZSDKUrlCat_GetCategories(result, &categories, &count);
    std::string text;
    // Each category is followed by a comma, the last one too: {3, 7} with the key example.com
    // starts as "3,7, example.com".
    for (int i = 0; i < count; ++i) text += std::to_string(categories[i]) + ',';
    text += ' ' + Take(ZSDKUrlCat_GetCacheKey(result));
    if (ZSDKUrlCat_IsParent(result)) text += ZSDKUrlCat_IsParentWithChilds(result) ? " family" : " parent";
    if (ZSDKUrlCat_HaveChilds(result)) text += " children";
    if (ZSDKUrlCat_HaveRules(result)) text += " rules";
    if (ZSDKUrlCat_GetFlags(result) & ZSDK_URL_FLAG_UNKNOWN) text += " unknown";
    if (ZSDKUrlCat_GetUrlCatFlags(result) & ZSDK_URL_FLAG_EMBEDDED) text += " embedded";
    return text;
}

std::string Classify(ZSDKMain* engine, const std::string& url) {
    return Describe(ZSDKMain_ClassifyUrl(engine, url.c_str()));
}

// The constructor's families give these. The https URL misses the child "news" because that child
// is for port 80, so the parent answers. The path /shop/toys/cars takes the longest child path
// that fits, /shop/toys. For setup.exe the category rule wins over the child "news". The key rule
// turns ~ann into a key with an entry of its own, but ~nobody has none, so the rule's 21 stands
// under the parent's key. The embedded URL puts inner.org's 3 before the outer 3,7 and keeps the
// duplicate.
const std::pair<const char*, const char*> kAnswers[] = {
    {"http://www.example.com/", "3,7, example.com family children rules"},
    {"HTTP://Example.COM:80/a/../", "3,7, example.com family children rules"},
    {"http://news.example.com/x", "10, news.example.com"},
    {"http://example.com/shop", "11, example.com/shop children"},
    {"http://example.com/shop/toys/cars?red", "12, example.com/shop/toys"},
    {"https://news.example.com/", "3,7, example.com family children rules"},
    {"http://news.example.com/setup.exe", "20, example.com parent"},
    {"http://example.com/~ann/diary", "30, example.com/~ann parent"},
    {"http://example.com/~nobody", "21, example.com parent"},
    {"http://example.com/go?to=http://inner.org/", "3,3,7, inner.org embedded"},
    {"http://example.com/go?to=x", "3,7, example.com family children rules"},
    {"http://loop.org/", "40, loop.org parent rules"},
    {"http://unheard-of.org/", "0, unheard-of.org parent"},
    {"http://192.168.1.5/admin", "174, 192.168.1.5 parent"},
};

class UrlCategories : public EngineFixture {
protected:
    UrlCategories() {
        known.Set({.key = "example.com",
                   .categories = {3, 7},
                   .children = {{"news", 80, "", {10}}, {"", 80, "/shop", {11}}, {"", 80, "/shop/toys", {12}}},
                   .rules = {{UrlPattern::kCategory, "\\.exe$", {20}},
                             {UrlPattern::kKey, "^([^/]+/~\\w+)", {21}, "$1"},
                             {UrlPattern::kEmbeddedUrl, "\\?to=(.+)", {}, "$1"}}});
        known.Set({.key = "example.com/~ann", .categories = {30}});
        known.Set({.key = "inner.org", .categories = {3}});
        // The rule yields the very key it belongs to, so following it without a check would go
        // round forever. The expected answer is the parent's own 40.
        known.Set({.key = "loop.org", .categories = {40}, .rules = {{UrlPattern::kKey, "(loop.org)", {}, "$1"}}});
    }

    static void ExpectAnswers(ZSDKMain* engine) {
        for (const auto& [url, answer] : kAnswers) EXPECT_EQ(Classify(engine, url), answer) << url;
    }

    // The keys in the order in which the center was asked, each followed by a space, so that a
    // repeated question shows as a repeated key.
    std::string AskedKeys() const {
        std::string keys;
        for (auto request : center.Requests(Op::ClassifyUrl)) keys += request.fields["key"] + ' ';
        return keys;
    }

    // A reference into the center, so a test can change a family while an engine is running.
    standin::UrlCategories& known = center.Service<standin::UrlCategories>();
};

TEST_F(UrlCategories, WaitingAsksOnceForEachFamilyAndFollowsChildrenAndRules) {
    const Engine engine = Start(kWait);
    ExpectAnswers(engine);
    // The second round must come from the cache alone, or the keys below would appear twice. That
    // holds for example.com/~nobody and unheard-of.org too: that the center knows nothing of them
    // is also remembered.
    ExpectAnswers(engine);
    EXPECT_EQ(AskedKeys(), "example.com example.com/~ann example.com/~nobody inner.org loop.org unheard-of.org ");

    const auto fields = center.Requests(Op::ClassifyUrl)[0].fields;
    EXPECT_EQ(fields.at("keyDigest"), "Wrq9YDsieAMC3Y2DSY5Rcg==");
    EXPECT_EQ(fields.at("url"), "http://www.example.com/");
    EXPECT_EQ(fields.at("domainOnly"), "0");
}

TEST_F(UrlCategories, GivesThePartsOfTheUrl) {
    const Engine engine = Start(kWait);
    const char* const text = "HTTPS://ann:pw@WWW.a.b.Example.co.uk:8443/x/../y/?B=2&a=1#Top";
    const UrlCat url(ZSDKMain_ClassifyUrl(engine, text));
    const std::pair<zsdkstring, const char*> texts[] = {
        {ZSDKUrlCat_GetUrl(url, 0), text},
        {ZSDKUrlCat_GetUrl(url, 1), "a.b.example.co.uk:8443/y?b=2&a=1#Top"},
        {ZSDKUrlCat_GetScheme(url), "https"},
        {ZSDKUrlCat_GetUserName(url), "ann"},
        {ZSDKUrlCat_GetUserPwd(url), "pw"},
        {ZSDKUrlCat_GetHost(url, 0), "WWW.a.b.Example.co.uk"},
        {ZSDKUrlCat_GetHost(url, 1), "a.b.example.co.uk"},
        {ZSDKUrlCat_GetPath(url, 0), "/x/../y/"},
        {ZSDKUrlCat_GetPath(url, 1), "/y"},
        {ZSDKUrlCat_GetQueryString(url), "B=2&a=1"},
        {ZSDKUrlCat_GetAnchor(url), "Top"},
        {ZSDKUrlCat_GetSubDomain(url), "a.b"},
        {ZSDKUrlCat_GetFLD(url), "example.co.uk"},
        {ZSDKUrlCat_GetKey(url), "example.co.uk"},
        {ZSDKUrlCat_GetKey(UrlCat(ZSDKMain_ClassifyUrl(engine, "example.com/~ann"))), "example.com/~ann"},
    };
    // The last row's result is a temporary that is gone by now, so its string must not depend on
    // it.
    for (const auto& [actual, expected] : texts) EXPECT_EQ(Take(actual), expected);

    const auto numbers = [](ZSDKUrlCat* result) {
        return std::vector{ZSDKUrlCat_GetPort(result),
                           ZSDKUrlCat_GetHostTokens(result),
                           ZSDKUrlCat_GetTLDTokens(result),
                           ZSDKUrlCat_IsIP(result),
                           ZSDKUrlCat_HasWWWPrefix(result),
                           ZSDKUrlCat_IsDefaultTld(result),
                           ZSDKUrlCat_ContainsCategory(result, 65536 + 174)};
    };
    // The five host tokens are a, b, example, co and uk; "www" is left out and reported by its own
    // flag.
    EXPECT_EQ(numbers(url), (std::vector{8443, 5, 2, 0, 1, 0, 0}));
    // The port comes from the scheme. The last 1 says that the address has category 174 although
    // 65536 + 174 was asked for, so just the low 16 bits count.
    EXPECT_EQ(numbers(UrlCat(ZSDKMain_ClassifyUrl(engine, "ftp://10.0.0.1"))), (std::vector{21, 4, 0, 1, 0, 0, 1}));
    EXPECT_EQ(numbers(UrlCat(ZSDKMain_ClassifyUrl(engine, "a.nosuchtld"))), (std::vector{80, 2, 1, 0, 0, 1, 0}));
}

// These functions work on a bare key and need no engine. With 1 suffix token, a.b.c.d splits into
// the suffix d, the domain c.d and the subdomain a.b; with 2, w.x.y.z leaves just w, and with 3
// nothing. A colon after the first slash belongs to the path, so "/p:99" keeps port 80, whereas a
// colon with no digits gives port 0. A null key acts as an empty one.
TEST(UrlKey, IsTakenApart) {
    const struct {
        const char* key;
        int tldTokens;
        const char* subDomain;
        int port;
        const char* path;
    } cases[] = {
        {"a.b.c.d:8080/p/q.r", 1, "a.b", 8080, "/p/q.r"},
        {"w.x.y.z/p:99", 2, "w", 80, "/p:99"},
        {"w.x.y.z:", 3, "", 0, ""},
        {"w.x.y.z", 0, "", 80, ""},
        {nullptr, 1, "", 80, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Take(ZSDKUrlCat_GetKeySubDomain(c.tldTokens, c.key)), c.subDomain);
        EXPECT_EQ(ZSDKUrlCat_GetKeyPort(c.key), c.port);
        EXPECT_EQ(Take(ZSDKUrlCat_GetKeyPath(c.key)), c.path);
    }
}

TEST_F(UrlCategories, ObeysWhatTheCenterSendsAtLogin) {
    // The backslash keeps the comma after 300 from ending the entry, so category 3 becomes both
    // 300 and 301.
    for (const auto& [name, value] : std::map<std::string, std::string>{{"X-WebSec-GlobalFamilyEnabled", "1"},
                                                                        {"X-WebSec-GlobalFamilyPre", "pre"},
                                                                        {"X-WebSec-GlobalFamilyPost", "post"},
                                                                        {"X-WebSec-Map", "0=0,3=300\\,301"},
                                                                        {"X-WebSec-SendRawUrl", "0"},
                                                                        {"X-WebSec-DomainOnly", "1"},
                                                                        {"X-StrongTLDValidation", "1"}}) {
        CenterSends(name, value);
    }
    known.Set({.key = "pre", .categories = {1}, .rules = {{UrlPattern::kCategory, "^about:", {50}}}});
    known.Set({.key = "post", .categories = {1}, .rules = {{UrlPattern::kCategory, "^inner.org/ads", {51}}}});
    const Engine engine = Start(kWait);

    // The text has no usable host, yet the "pre" family's rule matches it and gives its own key.
    EXPECT_EQ(Classify(engine, "about:..blank"), "50, pre parent");
    const UrlCat unparsed(ZSDKMain_ClassifyUrl(engine, "about:"));
    EXPECT_EQ(Take(ZSDKUrlCat_GetHost(unparsed, 1)), "");
    EXPECT_EQ(ZSDKUrlCat_GetPort(unparsed), 0);
    // The "post" family's rule replaces what inner.org itself would give, which the next line
    // shows for a path that the rule does not match.
    EXPECT_EQ(Classify(engine, "http://www.inner.org/ads"), "51, post parent");
    EXPECT_EQ(Classify(engine, "inner.org"), "300,301, inner.org parent");
    EXPECT_EQ(Classify(engine, "unheard-of.org"), "0, unheard-of.org parent unknown");
    // The same kind of address gets category 174 in the other tests; the strict suffix check
    // refuses it here.
    EXPECT_FALSE(ZSDKMain_ClassifyUrl(engine, "192.168.1.5"));
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3, "Unsupported TLD"));

    const auto fields = center.Requests(Op::ClassifyUrl).back().fields;
    // The URL field is empty because raw URLs were switched off above.
    EXPECT_EQ(fields.at("url") + '|' + fields.at("domainOnly"), "|1");
}

TEST_F(UrlCategories, FailuresReachTheHostOrItsContext) {
    // Comes before the engine so that it is destroyed after it, and the engine cannot be left with
    // a dead context.
    AsyncCall call;
    const Engine engine = Start(kWait);
    EXPECT_FALSE(ZSDKMain_ClassifyUrl(engine, nullptr));
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3, "CNewUrlParser::parseUrlStr() - URL too short"));
    for (const size_t cutOff : {size_t{2}, SIZE_MAX}) {
        center.Script({.op = Op::ClassifyUrl, .cutOff = cutOff});
        EXPECT_FALSE(ZSDKMain_ClassifyUrl(engine, "inner.org"));
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("reqio exception: 1026")));
    }

    EXPECT_FALSE(ZSDKMain_ClassifyUrlAsync(engine, "a..b", call));
    EXPECT_EQ(std::tuple(+call.finished, +call.failed, call.errorCode), std::tuple(0, 1, 3));
    // Returns null on success as well, so the outcome has to be read from the context. That it
    // succeeds also shows that the failures above were not cached for inner.org.
    EXPECT_FALSE(ZSDKMain_ClassifyUrlAsync(engine, "inner.org", call));
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 1, "CMain::ClassifyUrl() returned NULL..."));
    EXPECT_EQ(call.finished, 1);
    EXPECT_EQ(Describe(ZSDKAsyncContext_GetUrlCat(call)), "3, inner.org parent");
}

TEST_F(UrlCategories, InTheBackgroundAnswersUnknownFirstAndNeedsNothingOfTheHostAfterwards) {
    const Engine engine = Start();
    {
        const AsyncCall call;
        const std::vector<std::string> texts = {"example.com/~ann/diary", "a ticket of the host's own",
                                                "an extra text of the host's"};
        // The texts and the context end with this block, while the questions may still be on their
        // way. What the center receives afterwards must therefore come from the engine's own
        // copies.
        ZSDKMain_ClassifyUrlEx(engine, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), call);
        EXPECT_EQ(Describe(ZSDKAsyncContext_GetUrlCat(call)), "0, example.com parent");
    }
    // One question for example.com and one for example.com/~ann, which the key rule leads to. Both
    // must carry the host's texts.
    ASSERT_TRUE(center.WaitFor(Op::ClassifyUrl, 2));
    for (const standin::Request& request : center.Requests(Op::ClassifyUrl)) {
        EXPECT_EQ(request.ticket + ", " + request.extraText, "a ticket of the host's own, an extra text of the host's");
    }

    for (const auto& [url, answer] : kAnswers) {
        // Asks again until the background answers are in. The names are captured by copy under the
        // same name because C++17 lambdas cannot capture structured bindings directly.
        EXPECT_TRUE(Eventually([&, url = url, answer = answer] { return Classify(engine, url) == answer; })) << url;
    }
}

TEST_F(UrlCategories, ClosesWhileQuestionsAreUnanswered) {
    // The center holds back every reply, so the engine is destroyed with its questions open. The
    // test passes if that ends at all.
    center.Script({.op = Op::ClassifyUrl, .times = standin::Fault::kAlways, .delay = standin::Fault::kNever});
    const Engine engine = Start();
    for (int i = 0; i < 2000; ++i) Classify(engine, std::to_string(i) + ".com");
    EXPECT_TRUE(center.WaitFor(Op::ClassifyUrl));
}

TEST_F(UrlCategories, AsksAgainAboutWhatWasEvicted) {
    const Engine engine = Start(std::string(kWait) + ";WebSecCacheMaxEntries=10");
    // The letters a to j fill the ten entries. The second a is a hit and makes b the one longest
    // unused, so k pushes out b. The third a is still a hit, and the last b has to be asked for
    // again.
    for (const char site : std::string("abcdefghijakab")) Classify(engine, std::string(1, site) + ".com");
    EXPECT_THAT(AskedKeys(), testing::EndsWith("j.com k.com b.com "));
    EXPECT_EQ(ZSDKWebSecStats_GetCacheSize(ZSDKMain_GetWebSecStats(engine)), 10);
}

TEST_F(UrlCategories, ASavedCacheAnswersInAnEngineThatNeverAsks) {
    const std::string normal = folder.Path() + "normal", preloaded = folder.Path() + "preloaded";
    const Engine first = Start(kWait);
    ExpectAnswers(first);
    ASSERT_EQ(ZSDKMain_SaveWebSecCache(first, normal.c_str()), 0);
    ASSERT_EQ(ZSDKMain_SaveWebSecCachePreloadedFormat(first, preloaded.c_str(), 600), 0);
    const std::string asked = AskedKeys();

    for (const auto& [path, mode] : {std::pair{normal, kCacheOnly}, {preloaded, kWait}}) {
        // The preloaded file is tried in an engine that would ask the center about any gap, so the
        // unchanged list of keys below proves that the file was complete.
        const Engine engine = Start(mode);
        ASSERT_EQ(ZSDKMain_LoadWebSecCache(engine, path.c_str()), 0);
        ExpectAnswers(engine);
        // The waiting engine would send a question for new.org and so change the list of asked
        // keys.
        if (mode == kCacheOnly) {
            EXPECT_EQ(Classify(engine, "new.org"), "0, new.org parent");
        }
    }
    EXPECT_EQ(AskedKeys(), asked);

    // One byte less is enough to make the load fail, so a cut file is reported and not taken in
    // part.
    std::filesystem::resize_file(normal, std::filesystem::file_size(normal) - 1);
    EXPECT_EQ(ZSDKMain_LoadWebSecCache(first, normal.c_str()), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("Inflate failed")));
    EXPECT_EQ(ZSDKMain_SaveWebSecCache(first, nullptr), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("name has not been specified")));
}

TEST_F(UrlCategories, TheServiceThreadAppliesTheCentersCorrections) {
    const Engine engine = Start(kWait);
    Classify(engine, "inner.org");
    // Changed before the background connection starts, so that the second question already finds
    // the new category.
    known.Set({.key = "inner.org", .categories = {4}});
    const std::string corrections = standin::Writer().Text16("1").U32(1).Text16("inner.org").U8(1).Bytes();
    center.Script({.op = Op::GetWebSecCacheDelta, .replyBody = corrections});

    ZSDKMain_SetBackgroundConnectionStatus(engine, 1);
    // Nobody classifies inner.org in between: the second question comes from the engine itself,
    // prompted by the correction.
    ASSERT_TRUE(center.WaitFor(Op::ClassifyUrl, 2));
    EXPECT_EQ(Classify(engine, "inner.org"), "4, inner.org parent");
}

TEST_F(UrlCategories, NamesComeFromTheKitAndLaterFromItsStoredCopy) {
    standin::DownloadServer downloads;
    CenterSends("X-URLFReplKitUrl", downloads.Url("/kit.ini"));
    // Nothing is published yet, so there is neither a kit nor a stored copy to take names from.
    EXPECT_FALSE(ZSDKMain_GetWebSecCatList(Start()));
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, HasSubstr("Replacement categories not initialized")));

    downloads.Publish("/kit.ini", "[2]\nName=News\nDescription=Papers\n[10]\nName=Games\n");
    // The first start downloads the kit, which is then withdrawn, so the second can have its names
    // just from the copy that the first one stored.
    for (int start = 0; start < 2; ++start) {
        const Engine engine = Start();
        // Before the login, which must not cost the engine its downloads.
        ASSERT_EQ(ZSDKMain_SaveWebSecCache(engine, (folder.Path() + "cache").c_str()), 0);
        const UrlCatList list(ZSDKMain_GetWebSecCatList(engine));
        ASSERT_TRUE(list);
        downloads.Withdraw("/kit.ini");

        int32_t id = 0;
        zsdkstring name, description;
        EXPECT_EQ(ZSDKUrlCatList_GetCount(list), 2);
        ASSERT_EQ(ZSDKUrlCatList_GetAt(list, 0, &id, &name, &description), 0);
        // GetAt takes a position and Get takes a category number. Position 0 holds Games although
        // the kit lists News first, and a missing description comes back empty.
        EXPECT_EQ(std::to_string(id) + '|' + Take(name) + '|' + Take(description), "10|Games|");
        ASSERT_EQ(ZSDKUrlCatList_Get(list, 2, &name, &description), 0);
        EXPECT_EQ(Take(name) + '|' + Take(description), "News|Papers");
        EXPECT_EQ(ZSDKUrlCatList_GetAt(list, 2, &id, &name, &description), -1);
        EXPECT_EQ(ZSDKUrlCatList_Get(list, 3, &name, &description), -1);
    }
}

TEST_F(UrlCategories, ADownloadedSuffixListReplacesTheBuiltInOne) {
    standin::DownloadServer downloads;
    downloads.Publish("/tld.1", standin::Gzip(standin::Scramble("uk\nb.co.uk\n")));
    // Starts a new engine for each call, because the settings arrive at login. The built-in list
    // has co.uk as a suffix, which makes b.co.uk the domain; the published one has b.co.uk, which
    // makes it a.b.co.uk.
    const auto domainWith = [&](const char* enabled, const char* path) {
        CenterSends("X-WebSec-MozillaTLDEnabled", enabled);
        CenterSends("X-WebSec-MozillaURLList", downloads.Url(path));
        return Take(ZSDKUrlCat_GetFLD(UrlCat(ZSDKMain_ClassifyUrl(Start(kCacheOnly), "w.a.b.co.uk"))));
    };
    // Has to come before the first good download: with no stored copy to fall back on, a failed
    // download leaves the built-in list in use. The same call gives the other answer further down.
    EXPECT_EQ(domainWith("1", "/missing"), "b.co.uk");
    EXPECT_EQ(domainWith("1", "/tld"), "a.b.co.uk");
    EXPECT_EQ(domainWith("0", "/tld"), "b.co.uk");
    EXPECT_EQ(domainWith("1", "/missing"), "a.b.co.uk") << "from the stored copy";
    EXPECT_EQ(domainWith("0", ""), "b.co.uk");
}

// The child saves its cache again after each round of new sites, until it is killed.
TEST_F(UrlCategories, AProcessKilledWhileSavingLeavesTheOldFileOrTheNewWhole) {
    constexpr int kSites = 50;
    // The child stays in this branch until it is killed. The round is part of each name, so every
    // round adds 50 new sites, from 0-0.org to 0-49.org and then 1-0.org onwards.
    if (const char* const task = ChildProcess::Task()) {
        const Engine engine = Start(kWait);
        for (int round = 0;; ++round) {
            for (int n = 0; n < kSites; ++n) Classify(engine, std::to_string(round) + '-' + std::to_string(n) + ".org");
            ZSDKMain_SaveWebSecCache(engine, task);
        }
    }
    const std::string saved = folder.Path("saved/");
    std::filesystem::create_directory(saved);
    KillWhileSaving(saved + "sites", [&](int changes) {
        const Engine engine = Start(kCacheOnly);
        EXPECT_EQ(ZSDKMain_LoadWebSecCache(engine, (saved + "sites").c_str()), 0) << changes;
        const int32_t size = ZSDKWebSecStats_GetCacheSize(ZSDKMain_GetWebSecStats(engine));
        // Each save comes after a full round, so a whole file holds 50, 100, 150 sites and so on.
        // Any other number would mean a mixture or a part of a file.
        EXPECT_TRUE(size > 0 && size % kSites == 0) << size << " sites after " << changes;
    });
}

}  // namespace
}  // namespace test

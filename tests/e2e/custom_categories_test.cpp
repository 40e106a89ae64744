#include "standins/common/gzip.hpp"
#include "standins/downloads/download_server.hpp"
#include "tests/e2e/support/engine_fixture.hpp"

namespace test {
namespace {

using testing::ElementsAre;
using Ids = std::vector<uint16_t>;

constexpr char kDisabled[] = "Custom categories feature is disabled.";

Ids CustomCategoriesOf(ZSDKMain* engine, const char* url) {
    const UrlCat result(ZSDKMain_CustomClassifyUrl(engine, url));
    if (!result) throw std::runtime_error(std::string("no answer for ") + url);
    const uint16_t* ids = nullptr;
    uint16_t count = 0;
    ZSDKUrlCat_GetCategories(result, &ids, &count);
    return {ids, ids + count};
}

std::string NamesIn(ZSDKUrlCatList* handle) {
    const UrlCatList list(handle);
    std::string names = list ? "" : kNull;
    for (int32_t position = 0; list && position < ZSDKUrlCatList_GetCount(list); ++position) {
        int32_t id = 0;
        zsdkstring name = nullptr, description = nullptr;
        ZSDKUrlCatList_GetAt(list, position, &id, &name, &description);
        names += std::to_string(id) + "=" + Take(name) + "(" + Take(description) + ")";
    }
    return names;
}

class CustomCategories : public EngineFixture {
protected:
    std::string LocalKeys(const std::string& definitionsUri) const {
        return "LocalCustomCategories-Enabled=1;LocalCustomCategories-Uri=" + index +
               ";LocalCustomCategories-DefinitionFileUri=" + definitionsUri;
    }

    const std::string definitions =
        folder.Write("mine/definitions", "[2]\nName=Games\nDescription=Play\n[10]\nName=Work\n[7]\n[2000]\nName=Far");
    const std::string list =
        folder.Write("mine/list", "i\texample.com\t10\ni\tplay.example.com/chess\t2\ni\tfar.com\t2000\nieq\tcasino\t2");
    const std::string index = folder.Write("mine/index", "file://" + list + "\n");
};

TEST_F(CustomCategories, LocalListsAnswerExactlyByInheritanceAndByExpression) {
    const struct {
        const char* url;
        Ids inherited, exact;
    } cases[] = {
        {"http://www.example.com/", {10}, {10}},
        {"play.example.com/chess", {2, 10}, {2}},
        {"play.example.com/chess/1", {2, 10}, {}},
        {"other.com/?q=casino", {2}, {}},
        {"far.com", {}, {}},
    };
    // Only the system-wide switch publishes the counters.
    const Engine engine = Start(LocalKeys(definitions) + ";CustomCategories-Enabled=1");
    const Engine exactEngine = Start(LocalKeys(definitions) + ";CustomCategoriesInheritanceMode=2");
    for (const auto& c : cases) {
        EXPECT_EQ(CustomCategoriesOf(engine, c.url), c.inherited) << c.url;
        EXPECT_EQ(CustomCategoriesOf(exactEngine, c.url), c.exact) << c.url;
    }
    EXPECT_EQ(ZSDKMain_UrlFoundInCustomCat(engine, "a.example.com", 0x10000 + 10), 1);
    EXPECT_EQ(ZSDKMain_UrlFoundInCustomCat(engine, "a.example.com", 2), 0);
    EXPECT_EQ(ZSDKMain_UrlFoundInCustomCat(engine, nullptr, 2), -1);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 3));
    EXPECT_EQ(NamesIn(ZSDKMain_GetWebSecLocalCustomCatList(engine)), "10=Work()2=Games(Play)2000=Far()");

    const std::pair<const char*, int32_t> counters[] = {
        {"WebSecTotalCustomClassifyUrlRequests", 8},
        {"WebSecTotalCustomClassifyUrlErrors", 1},
        {"WebSecCustomCategoryTotalUnknown", 1},
        {"WebSecTotalCustomCategoryReturnedCategories", 8},
    };
    for (const auto& [name, expected] : counters) {
        int32_t value = -1;
        ZSDKMain_GetCounterInt(engine, name, &value);
        EXPECT_EQ(value, expected) << name;
    }
}

TEST_F(CustomCategories, ValidationJudgesTheGivenFilesAndInstallsNothing) {
    const std::string only5 = folder.Write("new/definitions", "[5]\nName=New");
    const std::string good = folder.Write("new/index", folder.Write("new/list", "i\texample.com\t5"));
    const std::string badList = folder.Write("new/bad-list", "i\ta.com\t10\ni\tb.com\t5");
    const struct {
        std::string index, definitions, report;
    } cases[] = {
        {good, only5, ""},
        {folder.Write("new/bad", badList), only5,
         "In file [" + badList +
             "]. Failed to parse line [i\ta.com\t10]. Failed to parse categories [10], illegal category ID [10] "},
        {good, definitions, "Invalid custom category definition: [Id=7, Name=, Description=]"},
        {good, "file:", "Cannot access local custom categories definition file [file:]. Illegal URI [file:]"},
        {"index", only5, "Cannot access local custom categories index file [index]. Illegal URI [index]"},
        {"/missing", only5, "Cannot access local custom categories index file [/missing]. "},
        {folder.Write("new/tls", "https://h/l\n" + badList), only5,
         "Cannot access one of local custom categories URL files [https://h/l]. Unsupported protocol scheme [https] in "
         "URI [https://h/l]"},
    };
    const Engine engine = Start(LocalKeys(definitions));
    for (const auto& c : cases)
        EXPECT_EQ(Take(ZSDKMain_ValidateLocalCustomCategories(engine, c.index.c_str(), c.definitions.c_str())),
                  c.report);
    EXPECT_THAT(CustomCategoriesOf(engine, "example.com"), ElementsAre(10));
    EXPECT_EQ(NamesIn(ZSDKMain_GetWebSecLocalCustomCatList(engine)), "10=Work()2=Games(Play)2000=Far()");
}

TEST_F(CustomCategories, ReadsAServedDefinitionFileThatHasNoDate) {
    standin::DownloadServer server;
    server.AnswerOnce("/definitions", {.body = "[10]\nName=Work"});
    EXPECT_THAT(CustomCategoriesOf(Start(LocalKeys(server.Url("/definitions"))), "example.com"), ElementsAre(10));
}

TEST_F(CustomCategories, ServedListsTakeEffectAndOutliveTheirServer) {
    std::optional<standin::DownloadServer> server(std::in_place);
    server->Publish("/kit", standin::Gzip("[2001]\nName=Shops\n[2002]\nName=Ads\n[2]\nName=InTheLocalRange"));
    server->Publish("/cc/index", "cc_snapshot_1\ncc_delta_1_1\n");
    server->Publish("/cc/cc_snapshot_1", standin::Gzip("i\texample.com\t2001\ni\texample.com\t2\n"));
    server->Publish("/cc/cc_delta_1_1", standin::Gzip("iep\t^/ads\t2002\n"));
    CenterSends("X-CustomCategories-Enabled", "1");
    CenterSends("X-CustomCategoriesUrl", server->Url("/cc/index"));
    CenterSends("X-CustomCategoriesReplKitUrl", server->Url("/kit"));

    const Ids expected = {10, 2001, 2002};
    {
        const Engine engine = Start(LocalKeys(definitions));
        EXPECT_TRUE(Eventually([&] { return CustomCategoriesOf(engine, "example.com/ads") == expected; }));
    }
    server.reset();
    const Engine engine = Start(LocalKeys(definitions));
    EXPECT_EQ(CustomCategoriesOf(engine, "example.com/ads"), expected);
    EXPECT_EQ(NamesIn(ZSDKMain_GetWebSecCustomCatList(engine)), "2=InTheLocalRange()2001=Shops()2002=Ads()");
}

TEST_F(CustomCategories, RefuseWhatIsSwitchedOff) {
    const Engine engine = Start();
    EXPECT_EQ(ZSDKMain_CustomClassifyUrl(engine, "example.com"), nullptr);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 1, kDisabled));
    EXPECT_EQ(Take(ZSDKMain_ValidateLocalCustomCategories(engine, index.c_str(), definitions.c_str())), kDisabled);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 1, kDisabled));
    EXPECT_EQ(ZSDKMain_GetWebSecCustomCatList(engine), nullptr);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 1, "System wide custom categories feature is disabled."));
    EXPECT_EQ(ZSDKMain_GetWebSecLocalCustomCatList(engine), nullptr);
    EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_LOGIC, 1, "Local custom categories feature is disabled."));
}

TEST_F(CustomCategories, HaveNoListsOfNamesWithoutDefinitions) {
    const Engine engine = Start(LocalKeys("/missing") + ";CustomCategories-Enabled=1");
    for (const auto get : {ZSDKMain_GetWebSecCustomCatList, ZSDKMain_GetWebSecLocalCustomCatList}) {
        EXPECT_EQ(get(engine), nullptr);
        EXPECT_TRUE(FailedWith(ZSDK_ERROR_TYPE_GENERAL, 1, testing::EndsWith("not initialized")));
    }
}

}  // namespace
}  // namespace test

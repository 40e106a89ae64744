#include "engine/custom_category_service.hpp"

#include <gtest/gtest.h>

#include "standins/downloads/download_server.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;

TEST(CustomCategoryService, TakesInChangedLocalFilesAtTheRefreshInterval) {
    const test::TempFolder folder;
    standin::DownloadServer server;
    server.Publish("/index", server.Url("/list"));
    server.Publish("/list", "i\te.com\t1");
    server.Publish("/definitions", "[1]\nName=One");
    EngineContext context("ServerAddress=center.invalid;TempDir=" + folder.Path() +
                          ";CustomCategoriesDebugCacheDumpFileName=dump;LocalCustomCategories-Enabled=1;"
                          "LocalCustomCategories-Uri=" +
                          server.Url("/index") +
                          ";LocalCustomCategories-DefinitionFileUri=" + server.Url("/definitions"));
    CustomCategoryService service(context);
    service.Start(context.StartUpSettings());
    CPtr<CSettings> settings = context.StartUpSettings();
    const auto listedAfter = [&](std::chrono::minutes time) {
        kwb::Clock::Advance(time);
        service.SyncLocalFiles(settings);
        const std::string dump = folder.Read("drav_ccpd/dump");
        return dump.substr(dump.find("e.com"));
    };

    server.Publish("/list", "i\te.com\t2");
    server.Publish("/definitions", "[2]\nName=Two");
    EXPECT_EQ(listedAfter(2min), "e.com\t1,\n");
    EXPECT_EQ(listedAfter(3min), "e.com\t2,\n");

    // Too late to start the download thread, which would otherwise take over.
    settings = settings->WithExtSettings(CExtSettings::Parse("X-CustomCategories-Enabled: 1\r\n"));
    ASSERT_TRUE(settings->IsCustomCategoriesEnabled());
    server.Publish("/list", "i\te.com");
    EXPECT_EQ(listedAfter(5min), "e.com\t65535,\n");
}

}  // namespace
}  // namespace VORNSDK

#include "kwb/http/static_downloader.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>

#include "kwb/http/http_file_access.hpp"
#include "kwb/http/local_file_access.hpp"
#include "standins/downloads/download_server.hpp"
#include "standins/downloads/packing.hpp"
#include "tests/support/raw_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"

namespace kwb::http {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

int32_t ResolveOnlyTheMirror(const char* hostName, HostRecord* record, int32_t) {
    if (std::string_view(hostName) != "mirror.test") return -1;
    record->addresses[0] = htonl(INADDR_LOOPBACK);
    return 1;
}

class StaticDownload : public testing::Test {
protected:
    std::string Mirror(const std::string& path, const std::string& start = "http://") const {
        return start + "mirror.test:" + std::to_string(server_.Port()) + path;
    }

    test::TempFolder spill_;
    test::TraceReader trace_;
    standin::DownloadServer server_;
    const KWBStaticDownloader downloader_{{.resolver = ResolveOnlyTheMirror}};
};

TEST_F(StaticDownload, GoesPastEveryKindOfBadSourceAndKeepsItsDataWhileUnchanged) {
    std::string item;
    for (int i = 0; i < 20'000; ++i) item += std::to_string(i * 7919) + '\0';
    const std::string packed = standin::Gzip(item);
    server_.AnswerOnce("/broken", {.status = 500, .body = standin::Gzip("an error page")});
    server_.Publish("/truncated", standin::Gzip(item + item).substr(0, packed.size()));
    const std::string lastModified = server_.Publish("/good", packed);

    KWBStaticContent content({
        .sources = {"http://unknown.test/", Mirror("/broken"), Mirror("/private", "http://Aladdin:sesame@"),
                    Mirror("/truncated"), Mirror("/good?query#fragment", "http://user@")},
        .spill = {spill_.Path()},
        .compressed = true,
    });
    const DownloadResult first = downloader_.Download(content);
    EXPECT_TRUE(first.succeeded);
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(content.GetData() == item);
    EXPECT_EQ(content.GetLastModified(), lastModified);

    std::vector<std::string> asked;
    for (const auto& request : server_.Requests()) asked.push_back(request.target + request.Header("Authorization"));
    EXPECT_THAT(asked, ElementsAre("/broken", "/privateBasic QWxhZGRpbjpzZXNhbWU=", "/truncated", "/good"));
    EXPECT_THAT(trace_.Text(), HasSubstr("ResolveCurrentHost() - Can't resolve host unknown.test"));
    EXPECT_THAT(trace_.Text(), HasSubstr("Download Not Found " + Mirror("/private")));
    EXPECT_THAT(trace_.Text(), Not(HasSubstr("sesame")));

    // The 404s on the way clear the date, but the request that was built from it still serves every source.
    const DownloadResult second = downloader_.Download(content);
    EXPECT_FALSE(second.succeeded);
    EXPECT_EQ(second.status, 304);
    EXPECT_EQ(server_.Requests().back().Header("If-Modified-Since"), lastModified);
    EXPECT_TRUE(content.GetData() == item);
}

TEST_F(StaticDownload, ForgetsTheDateOnlyWhenTheItemIsMissingOrEmpty) {
    const struct {
        standin::HttpResponse answer;
        int status;
        std::string lastModified;
    } cases[] = {
        {{.status = 304}, 304, "then"}, {{.status = 301, .body = "moved"}, 301, "then"}, {{.drop = true}, 0, "then"},
        {{.status = 200}, 200, ""},     {{.status = 404, .body = "gone"}, 404, ""},
    };
    for (const auto& c : cases) {
        server_.AnswerOnce("/", c.answer);
        KWBStaticContent content({.sources = {Mirror("")}, .lastModified = "then"});
        const DownloadResult result = downloader_.Download(content);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(content.GetLastModified(), c.lastModified) << c.status;
    }
}

// Each source announces its item and sends only a little of it: a gibibyte is taken in until the source leaves, and
// a longer item is refused before any of it is read.
TEST_F(StaticDownload, TakesInAGibibyteAndRefusesALongerItemBeforeReadingIt) {
    const struct {
        size_t announced;
        const char* failure;
    } cases[] = {{size_t{1} << 30, "Socket error"}, {(size_t{1} << 30) + 1, "Content length is out of range"}};
    for (const auto& c : cases) {
        const test::RawServer source([&](test::RawConnection& peer) {
            peer.Read();
            peer.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(c.announced) + "\r\n\r\n" +
                      std::string(64 * 1024, 'z'));
        });
        KWBStaticContent content({.sources = {"http://mirror.test:" + std::to_string(source.Port()) + "/item"}});
        EXPECT_FALSE(downloader_.Download(content).succeeded);
        ASSERT_TRUE(trace_.WaitFor(c.failure)) << c.announced;
    }
    std::vector<std::string> failures;
    for (const std::string& record : trace_.Records()) {
        if (record.find("KWBHttpClient::ReadResponse()") != std::string::npos) failures.push_back(record);
    }
    EXPECT_THAT(failures, ElementsAre(HasSubstr(cases[0].failure), HasSubstr(cases[1].failure)));
}

TEST_F(StaticDownload, SendsNothingToASourceThatIsUnsafeOrNoUrl) {
    const KWBStaticDownloader viaProxy({.proxy = {ProxyMode::NoAuth, "127.0.0.1", server_.Port()}});
    server_.Publish("/good", "item");
    KWBStaticContent content({.sources = {"https://a:b@secure.test/good", "http://a\r\nx/good", "", "http://a..b/",
                                          "http://far.test/good"}});
    EXPECT_TRUE(viaProxy.Download(content).succeeded);
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].target, "http://far.test/good");
}

TEST_F(StaticDownload, UploadsTheContentAsAForm) {
    KWBStaticDownloader uploader({.resolver = ResolveOnlyTheMirror, .method = HttpMethod::Post});
    uploader.SetMultipartBoundary("XXXYYY");
    KWBStaticContent content({.sources = {Mirror("/samples")}, .spill = {spill_.Path()}});
    content.Append(std::string(5000, 's'));
    EXPECT_TRUE(uploader.Download(content).succeeded);

    const standin::HttpRequest upload = server_.Requests().at(0);
    EXPECT_EQ(upload.Header("Content-Type"), "multipart/form-data; boundary=XXXYYY");
    EXPECT_EQ(upload.body, std::string(5000, 's'));
}

std::vector<std::string> Lines(IFileAccess& file) {
    std::vector<std::string> lines;
    for (std::string line; file.ReadLine(line);) lines.push_back(line);
    return lines;
}

TEST_F(StaticDownload, AnHttpFileIsReadAnewOnlyAfterItChanged) {
    CHttpFileAccess file({.url = server_.Url("/list"), .spillFolder = spill_.Path()});
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.GetModifiedTime(), 0);

    server_.Publish("/list", "a\r\n\nb");
    ASSERT_TRUE(file.Open());
    EXPECT_THAT(Lines(file), ElementsAre("a\r", "", "b"));
    EXPECT_EQ(file.GetModifiedTime(), 1'700'000'000);

    ASSERT_TRUE(file.Open());
    EXPECT_THAT(Lines(file), IsEmpty());

    const std::string large(5000, 'c');
    server_.Publish("/list", large + "\n");
    ASSERT_TRUE(file.Open());
    EXPECT_THAT(Lines(file), ElementsAre(large));
    EXPECT_EQ(file.ReadAllText(), large + "\n");
    file.Close();
    EXPECT_THAT(spill_.Files(), IsEmpty());
}

TEST(LocalFileAccess, GivesEmptyLinesAndAnUnterminatedLastOne) {
    const test::TempFolder folder;
    CLocalFileAccess file(folder.Path("list"));
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.ReadAllText(), "");
    EXPECT_THAT(Lines(file), IsEmpty());

    folder.Write("list", "a\r\n\nb");
    ASSERT_TRUE(file.Open());
    EXPECT_THAT(Lines(file), ElementsAre("a", "", "b"));
}

}  // namespace
}  // namespace kwb::http

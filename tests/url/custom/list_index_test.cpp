#include "url/custom/list_index.hpp"

#include <gtest/gtest.h>

namespace VORNSDK {
namespace {

using Lines = std::vector<std::string>;

std::string Parsed(const Lines& lines, UrlFilesMode mode) {
    const auto files = ParseListIndex(lines, GetUrlWithoutFileFromUrl("http://h.test/cc/index"), mode);
    if (!files) return "refused";
    std::string text;
    for (const ListFileReference& file : *files)
        text += mode == UrlFilesMode::Snapshot ? file.url + " as " + file.name : file.name + (file.isDelta ? "+" : "=");
    return text;
}

TEST(ListIndex, GivesEachListAUrlAndAHarmlessName) {
    const std::pair<const char*, const char*> cases[] = {
        {"list.txt", "http://h.test/cc/list.txt as list.txt"},
        {"sub/list.txt", "http://h.test/cc/sub/list.txt as list.txt"},
        {"sub/../../list", "http://h.test/cc/sub/../../list as list"},
        {"other.test/a/b?c/d", "other.test/a/b?c/d as b"},
        {"http://other.test/..%2F..%2Fb", "http://other.test/../../b as b"},
        {"http://other.test", "refused"},
        {"http://", "refused"},
        {"http://other.test/a%5Cb", "refused"},
        {"sub/", "refused"},
        {".", "refused"},
        {"sub/..", "refused"},
        {"..\\b", "refused"},
        {"a\rb", "refused"},
        {"sub/sys_wide_cc.idx", "refused"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(Parsed({line}, UrlFilesMode::Snapshot), expected) << line;
}

TEST(ListIndex, OrdersDeltasAndRefusesABrokenSequence) {
    const std::pair<Lines, const char*> cases[] = {
        {{"c_delta_x_2", "z_snapshot_x", "c_DELTA_x_1_y", "a_Snapshot_"},
         "z_snapshot_x=a_Snapshot_=c_DELTA_x_1_y+c_delta_x_2+"},
        {{}, ""},
        {{"c_delta_x_1", "c_delta_x_3"}, "refused"},
        {{"c_delta_x_1", "c_delta_y_1"}, "refused"},
        {{"c_delta_x_2000000000"}, "refused"},
        {{"c_delta_x_0"}, "refused"},
        {{"c_delta_x_-4"}, "refused"},
        {{"c_delta_x_1.txt"}, "refused"},
        {{"c_delta_1"}, "refused"},
        {{"c_snapshot"}, "refused"},
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ(Parsed(lines, UrlFilesMode::Delta), expected) << testing::PrintToString(lines);
}

}  // namespace
}  // namespace VORNSDK

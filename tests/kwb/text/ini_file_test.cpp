#include "kwb/text/ini_file.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

std::string Dump(std::string_view text) {
    CIniFile ini;
    ini.LoadFromString(text);
    std::string dump;
    for (const auto& [name, section] : ini.Sections()) {
        dump += "[" + name + "]";
        for (const auto& [key, value] : section.Values()) dump += "<" + key + "|" + value + ">";
    }
    return dump;
}

TEST(IniFile, ReadsAnyText) {
    const struct {
        const char* text;
        const char* dump;
    } cases[] = {
        {"early=1\n [ a b ]\t\r\n key = value = more ", "[a b]<key|value = more>"},
        {"[]\n  # comment\n;no comment\n\n=v\n[\n", "[]<|v><;no comment|><[|>"},
        {"[s]\nk\re\ry=a\rb\r\n", "[s]<key|ab>"},
        {"[s]\nold=1\n[t]\n[S]\nnew=1\nNEW=2", "[s]<new|2>[t]"},
        {"[b]\n[C]\n[a]\nZ=\ny=", "[a]<y|><Z|>[b][C]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump(c.text), c.dump) << c.text;
}

TEST(IniFile, LooksUpWithoutRegardToCase) {
    CIniFile ini;
    ini.LoadFromString("[Current]\nDefId=7\nempty");
    EXPECT_EQ(ini.GetSection("other"), nullptr);
    const CIniFile::CSection* section = ini.GetSection("CURRENT");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetValue("defid"), "7");
    EXPECT_EQ(section->GetValue("empty"), "");
    EXPECT_EQ(section->GetValue("absent"), std::nullopt);
}

}  // namespace
}  // namespace kwb

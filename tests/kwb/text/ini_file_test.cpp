#include "kwb/text/ini_file.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <map>
#include <new>

#include "kwb/base/ascii.hpp"
#include "tests/support/resident_memory.hpp"

namespace kwb {
namespace {

// The sections in their order, each with the values that it has of `keys`.
std::string Dump(std::string_view text, std::initializer_list<const char*> keys) {
    CIniFile ini;
    ini.LoadFromString(text);
    std::string dump;
    for (const CIniFile::CSection section : ini.Sections()) {
        dump += "[" + section.GetName() + "]";
        for (const char* key : keys) {
            if (const auto value = section.GetValue(key)) dump += "<" + std::string(key) + "|" + *value + ">";
        }
    }
    return dump;
}

TEST(IniFile, ReadsAnyText) {
    const struct {
        const char* text;
        std::initializer_list<const char*> keys;
        const char* dump;
    } cases[] = {
        {"early=1\n [ a b ]\t\r\n key = value = more ", {"early", "KEY"}, "[a b]<KEY|value = more>"},
        {"[]\n  # comment\n;no comment\n\n=v\n[\n", {"", ";no comment", "[", "# comment"}, "[]<|v><;no comment|><[|>"},
        {"[s]\nk\re\ry=a\rb\r\n \r[\rt\r]\r\n", {"key"}, "[s]<key|ab>[t]"},
        {"[s]\nold=1\n[t]\nnew=0\n[S]\nnew=1\nNEW=2", {"old", "new"}, "[s]<new|2>[t]<new|0>"},
        {"[b]\n[C]\n[a]\nZ=\ny=", {"y", "z"}, "[a]<y|><z|>[b][C]"},
        {"[a]\n[a]]\n[ab]\n[A]\nk=1", {"k"}, "[a]<k|1>[a]][ab]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump(c.text, c.keys), c.dump) << c.text;
}

// Many sections, whose names share long beginnings, differ in case and come back far apart, each time with another
// value: each name is visited once, in order, with its first spelling and the value under its last header.
TEST(IniFile, OrdersAndFoldsManySections) {
    std::map<std::string, std::pair<std::string, std::string>, LessNoCase> expected;
    std::string text;
    for (int at = 0; at < 6000; ++at) {
        const int number = at * 7919 % 2500;
        std::string name = (number % 3 ? "Name" : "nAME") + std::to_string(number);
        if (number % 5 == 0) name = "shared beginning of " + name;
        if (number % 7 == 0) name += std::string(at % 3, ']');
        const std::string value = std::to_string(at);
        text += (at % 4 ? "[" : " \t[ ") + name + (at % 2 ? "]\n" : " \r]\r\n") + "k=" + value + "\n";
        auto& [spelling, last] = expected[name];
        if (spelling.empty()) spelling = name;
        last = value;
    }
    std::string dump;
    for (const auto& [name, section] : expected) dump += "[" + section.first + "]<k|" + section.second + ">";
    EXPECT_EQ(Dump(text, {"k"}), dump);
}

// What the process has asked for, touched or not, in MiB.
double VirtualMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stod(line.substr(7)) / 1024;
    }
    return 0;
}

// Room for a list of every header would cost twice the text, which an allocator may refuse long before it is used.
TEST(IniFile, AsksForNoRoomForRepeatedNames) {
    std::string text;
    for (size_t at = 0; text.size() < (16 << 20); ++at) text += at % 2 ? "[a]\n" : "[b]\n";
    const double before = VirtualMegabytes();
    CIniFile ini;
    ini.LoadFromString(text);
    EXPECT_LT(VirtualMegabytes() - before, 8);
    EXPECT_EQ(Dump(text, {}), "[a][b]");
}

TEST(IniFile, LooksUpWithoutRegardToCase) {
    CIniFile ini;
    ini.LoadFromString("[Current]\nDefId=7\nempty\n[Other]\ndefid=8");
    EXPECT_EQ(ini.GetSection("none"), std::nullopt);
    EXPECT_EQ(ini.GetSection("Curren"), std::nullopt);
    const std::optional<CIniFile::CSection> section = ini.GetSection("CURRENT");
    ASSERT_NE(section, std::nullopt);
    EXPECT_EQ(section->GetValue("defid"), "7");
    EXPECT_EQ(section->GetValue("empty"), "");
    EXPECT_EQ(section->GetValue("absent"), std::nullopt);
    EXPECT_EQ(ini.GetSection("other")->GetValue("DEFID"), "8");
}

TEST(IniFile, KeepsAFewBytesForEachSectionAndNoneForItsKeys) {
    SKIP_WHERE_MEMORY_IS_SHADOWED();
    constexpr size_t kMegabytes = 8;
    const auto filled = [](const auto& line) {
        std::string text;
        for (size_t at = 0; text.size() < (kMegabytes << 20); ++at) text += line(at);
        return text;
    };
    const struct {
        const char* shape;
        std::string text;
    } shapes[] = {
        {"two names in turn", filled([](size_t at) { return at % 2 ? "[a]\n" : "[b]\n"; })},
        {"names", filled([](size_t at) { return "[" + std::to_string(at) + "]\nName=n\n"; })},
        {"keys", "[s]\n" + filled([](size_t at) { return "k" + std::to_string(at) + "\n"; })},
    };
    for (const auto& [shape, text] : shapes) {
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        CIniFile ini;
        ini.LoadFromString(text);
        size_t sections = 0, named = 0;
        for (const CIniFile::CSection section : ini.Sections()) {
            ++sections;
            named += section.GetValue("Name").has_value();
        }
        EXPECT_LT(test::PeakResidentMegabytes() - before, 2 * kMegabytes + 16) << shape;
        EXPECT_EQ(named, std::string_view(shape) == "names" ? sections : 0) << shape;
    }
}

// Zeros that take no memory until they are written, and so a text of gigabytes that costs a test next to nothing.
class UntouchedZeros {
public:
    explicit UntouchedZeros(size_t size)
        : size_(size),
          data_(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {
        if (data_ == MAP_FAILED) throw std::bad_alloc();
        // Reads of untouched pages then share a huge page of zeros, and take far fewer faults.
        madvise(data_, size_, MADV_HUGEPAGE);
    }
    UntouchedZeros(const UntouchedZeros&) = delete;
    ~UntouchedZeros() { munmap(data_, size_); }

    void Put(size_t at, std::string_view bytes) {
        std::memcpy(static_cast<char*>(data_) + at, bytes.data(), bytes.size());
    }
    std::string_view View() const { return {static_cast<const char*>(data_), size_}; }

private:
    const size_t size_;
    void* const data_;
};

// Offsets into the text are 32 bits: a section that lies within its first 4 GiB - 1 bytes is read to its last byte,
// and nothing after them is read.
TEST(IniFile, ReadsTheFirstFourGibibytesLessOneOfAText) {
    SKIP_WHERE_MEMORY_IS_SHADOWED();
    constexpr size_t kBytesRead = (size_t{1} << 32) - 1;
    constexpr std::string_view kTail = "\n[edge]\nkey=values\n[late]\nkey=1\n";
    const size_t firstUnread = kTail.find("s\n");
    UntouchedZeros text(kBytesRead - firstUnread + kTail.size());
    text.Put(kBytesRead - firstUnread, kTail);
    EXPECT_EQ(Dump(text.View(), {"key"}), "[edge]<key|value>");
}

}  // namespace
}  // namespace kwb

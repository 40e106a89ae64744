#include <gtest/gtest.h>

#include "stats/mib_walk.hpp"
#include "stats/text_protocol.hpp"

namespace VORNSDK {
namespace {

class FixedText : public CSnmpBindScalar {
public:
    explicit FixedText(std::string text) : text_(std::move(text)) {}
    std::string GetValue() const override { return text_; }

private:
    const std::string text_;
};

std::string Repeated(const std::string& text, int count) { return count == 0 ? "" : text + Repeated(text, count - 1); }

TEST(Oid, IsReadFromDottedText) {
    const std::pair<std::string, std::string> cases[] = {
        {"1.3.6", "1.3.6"},
        {"1.3.6.", "1.3.6"},
        {"", ""},
        {"1x.-03", "1.3"},
        {"2147483647.0", "2147483647.0"},
        {Repeated("7.", 40) + ".", Repeated("7.", 31) + "7"},
        {".1.3", "refused"},
        {"1..3", "refused"},
        {"1.x.3", "refused"},
        {"1.2147483648", "refused"},
        {"1.18446744073709551617", "refused"},
    };
    for (const auto& [text, expected] : cases) {
        const auto oid = OidFromText(text);
        EXPECT_EQ(oid ? OidToText(*oid) : "refused", expected) << text;
    }
}

class MibTree : public testing::Test {
protected:
    MibTree() {
        static const struct Largest {
            uint32_t Value() const { return UINT32_MAX; }
        } largest;
        Add("2.10", "text", SnmpType::String, new FixedText("a,b\\\n"));
        Add("2.5", "largest", SnmpType::Counter, new CSnmpBindScalarConstMemberFunction(&largest, &Largest::Value));
        Add("1.1", "replaced", SnmpType::Gauge, new FixedText("1"));
        Add("1.1", "negative", SnmpType::Integer, new CSnmpBindScalarFunction(+[] { return -5; }));
        root->_AddNode(*OidFromText("1.7"), new CSnmpInternalNode);
    }

    void Add(const std::string& oid, const char* name, SnmpType type, CPtr<CSnmpBindScalar> binding) {
        root->_AddNode(*OidFromText(oid), new CSnmpScalarNode(name, type, binding));
    }

    const CPtr<CSnmpRootNode> root = new CSnmpRootNode(*OidFromText("9.8"));
};

TEST_F(MibTree, FindsTheScalarAtAnOidAndTheOneAfterIt) {
    const struct {
        const char *oid, *at, *next;
    } cases[] = {
        {"9.8", "", "negative"},
        {"9.8.1.1", "negative", "largest"},
        {"9.8.1.2", "", "largest"},
        {"9.8.2", "", "largest"},
        {"9.8.2.0.4", "", "largest"},
        {"9.8.2.5", "largest", "text"},
        {"9.8.2.10", "text", ""},
        {"9.8.1.1.0", "", ""},
        {"9", "", ""},
        {"9.7.1.1", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(root->Get(*OidFromText(c.oid)).value_or(CSnmpValue{}).name, c.at) << c.oid;
        EXPECT_EQ(root->GetNext(*OidFromText(c.oid)).value_or(CSnmpValue{}).name, c.next) << c.oid;
    }
}

TEST_F(MibTree, RefusesAnEmptyOidAndOneThroughAScalar) {
    for (const auto& [oid, code] : {std::pair{"", 2}, {"2.5.1", 5}}) {
        try {
            Add(oid, "misplaced", SnmpType::Other, new FixedText(""));
            ADD_FAILURE() << oid;
        } catch (const CSnmpExcep& error) {
            EXPECT_EQ(error.Code(), code);
        }
    }
}

TEST_F(MibTree, GivesOnlyNumbersByTheirExactName) {
    EXPECT_EQ(ReadCounter(*root, "negative"), -5);
    EXPECT_EQ(ReadCounter(*root, "largest"), INT32_MAX);
    for (const char* name : {"text", "Negative", "neg", "replaced", ""}) EXPECT_FALSE(ReadCounter(*root, name)) << name;
}

TEST_F(MibTree, WalkEndsAtAScalarTooDeepForAnOid) {
    Add(Repeated("3.", 30), "deep", SnmpType::Counter, new FixedText("1"));
    EXPECT_EQ(ReadAllScalars(*root).size(), 4u);
}

TEST_F(MibTree, AnswersTheTextProtocol) {
    using namespace std::string_literals;
    const std::string dump = "negative,-5\nlargest,4294967295\ntext,a,b\\\n\nend-of-mib\n";
    const std::pair<std::string, std::string> cases[] = {
        {"getall", dump},
        {"GETALL of it\n", dump},
        {" getall", "err: invalid request. missing req line\n"},
        {"\nreq: 5", "err: invalid request. missing req line\n"},
        {"\r\nreq: 5\nop: 1,get,9.8.2.5", "err: invalid request. missing req line\n"},
        {"req: abc", "resp: 0\nend-of-mib\n"},
        {"OP : 7, GET ,9.8.2.5,more\r\nREQ:5x,6\r\nop: 8,GetNext,\r\n\t9.8.2.5\r\n",
         "resp: 5\nop: 7,0, ,9.8.2.5,counter,4294967295\nop: 8,0, ,9.8.2.10,string,a\\,b\\\\\\n\nend-of-mib\n"},
        {"req: 1\nop: 1,get,9.8.2\nop: 2,getnext,9.8..1\nop: 3,get,9.8.1.4294967297\nop: 4,get,",
         "resp: 1\nop: 1,2,not found\nop: 2,2,not found\nop: 3,2,not found\nop: 4,2,not found\nend-of-mib\n"},
        {"req: 1\n\nop: broken", "resp: 1\nend-of-mib\n"},
        {"req: 1\n\0\nop: broken"s, "resp: 1\nend-of-mib\n"},
        {"req:\n", "err: invalid request. missing cmdid field\n"},
        {"req: 1\nop:\n", "err: invalid operation. missing id field\n"},
        {"req: 1\nop: 1", "err: invalid operation. missing cmd field\n"},
        {"req: 1\nop: 1,get,9.8.2.5\nop: 2,set", "err: invalid operation. missing oid field\n"},
        {"req: 1\nop: 1,set,9.8.2.5", "err: invalid operation. unknown command\n"},
    };
    for (const auto& [request, reply] : cases) EXPECT_EQ(CSnmpTextProtocol(*root).Answer(request), reply) << request;
}

}  // namespace
}  // namespace VORNSDK

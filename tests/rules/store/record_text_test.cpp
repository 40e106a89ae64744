#include "rules/store/record_text.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_iterator.hpp"
#include "rules/compound/compound_rule_set.hpp"
#include "rules/eval/eval_rule_set.hpp"
#include "rules/fixed/fix_rule_set.hpp"

namespace VORNSDK {
namespace {

struct Record {
    std::string value;
    std::vector<std::string> fields;
    bool operator==(const Record&) const = default;
};

std::vector<Record> RecordsOf(std::string_view text) {
    std::vector<Record> records;
    RecordText(text).ForEachRecord([&](const RecordFields& record) {
        records.push_back({std::string(record.Record()), FirstFields(record, record.Count())});
    });
    return records;
}

// What the header reader and the list reader give for each record on its own.
std::vector<Record> EachValueOf(std::string_view text) {
    std::vector<Record> records;
    for (kwb::CHeaderIterator header(text); !header.AtEnd(); ++header) {
        if (!header.HasName("x-prf-class")) continue;
        const std::string value = header.GetValue();
        records.push_back({value, kwb::SplitEscapedList(value)});
    }
    return records;
}

TEST(RecordText, GivesEachRecordTheValueThatTheHeaderReaderGives) {
    const char* const texts[] = {
        "x-prf-class: a,b\r\nX-Prf-Class :\tc;\r\nx-prf-class: d; \t\r\nx-prf-class:e\r\n",
        "x-prf-class: a;\nother: b;\nx-prf-class:   c;\n  \t\nx-prf-class: d\n",
        "other: a;\nx-prf-class: b;\n\tfolded\r\n x-prf-class: not a header\nx-prf-class: c;\n",
        "x-prf-class:;\nx-prf-class:\nx-prf-class: ;\r\n\r\nx-prf-class: after the end\n",
        "x-prf-class: a\r\r;\nx-prf-class: b\rc;\nx-prf-class: d;",
        "x-prf-class:   \n x-prf-class: e;\nx-prf-classes: f;\nx-prf-class: g",
        "x-prf-class: a\\,b , c\\\\,d;\nx-prf-class: \\\\;\nx-prf-class: e,\\;\nx-prf-class: ,f,\\",
    };
    for (const char* text : texts) {
        const std::vector<Record> records = RecordsOf(text);
        const std::vector<Record> expected = EachValueOf(text);
        ASSERT_EQ(records.size(), expected.size()) << text;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].value, expected[i].value) << text;
            EXPECT_EQ(records[i].fields, expected[i].fields) << expected[i].value;
        }
    }
}

TEST(RecordText, AFileOfRecordsThatRunOnCostsAboutItsSize) {
    std::string text;
    for (int i = 0; i < 2'000; ++i)
        text += "x-prf-class: F" + std::to_string(i) + ",N" + std::to_string(i) + ",4,0,0,1;\r\n";
    RecordText records(text);
    size_t count = 0;
    size_t lastLength = 0;
    records.ForEachRecord([&](const RecordFields& record) {
        ++count;
        lastLength = record.Record().size();
    });
    EXPECT_EQ(count, 2'000u);
    EXPECT_EQ(lastLength, std::string_view("F1999,N1999,4,0,0,1;").size());
    // Each record unfolded on its own would come to about a thousand times the text.
    EXPECT_LT(records.BytesUnfolded(), 2 * text.size());
}

// `count` records that end in ';', each run on by the next, and one that closes the run with the fields of them all.
std::string RunOfRecords(int count, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "x-prf-class: " + open + std::to_string(i) + ";\r\n";
    return text + "x-prf-class: " + close + "\r\n";
}

struct Loaded {
    size_t rules;
    size_t heldBytes;  // by the set once loaded
};

// Loads a text into a fresh set, as the store does.
template <class Set, class... Arguments>
Loaded Load(std::string_view text, Arguments... arguments) {
    const size_t before = mallinfo2().uordblks;
    Set set(arguments...);
    RecordText(text).ForEachRecordWithin(&Set::FieldBytes, [&](const RecordFields& record) { set.ParseRule(record); });
    const size_t after = mallinfo2().uordblks;
    return {set.Rules().size(), after > before ? after - before : 0};
}

Loaded LoadFixed(std::string_view text) {
    return Load<CFixRuleInstanceSettings>(text, CFixRuleInstanceSettings::kNoScanLimit);
}
Loaded LoadCompound(std::string_view text) { return Load<CCompoundRuleInstanceSettings>(text); }
Loaded LoadEval(std::string_view text) {
    return Load<CEvalRuleInstanceSettings>(text, std::make_shared<const CFreemailDomains>(), std::string_view());
}

TEST(RecordText, ASetWhoseRecordsReadOnToTheEndOfALongRunIsRefusedWithinItsSize) {
    const struct {
        Loaded (*load)(std::string_view);
        std::string text;
        size_t rules;  // that the set takes
    } cases[] = {
        {LoadFixed, RunOfRecords(2'000, "w", "w,N,4,0,0,1"), 0},
        {LoadCompound, RunOfRecords(2'000, "R", "R,N,4,0,0,1"), 0},
        {LoadEval, RunOfRecords(2'000, "REGEX_HEADER_HANDLER,a", "REGEX_HEADER_HANDLER,a,Subject,N,4,0,0,1,x"), 0},
        // Records that run on but carry their own fields read no more than the text.
        {LoadFixed, RunOfRecords(2'000, "w,N,4,0,0,1,", "w,N,4,0,0,1"), 2'001},
        {LoadEval, RunOfRecords(2'000, "HEADER_EXISTS_HANDLER,Subject,N,4,0,0,1,x", "EVAL_BODY,N,4,0,0,1,x"), 2'001},
    };
    for (const auto& c : cases) {
        const Loaded loaded = c.load(c.text);
        EXPECT_EQ(loaded.rules, c.rules) << c.text.substr(0, 60);
        EXPECT_LT(loaded.heldBytes, 32 * c.text.size()) << c.text.substr(0, 60);
    }
}

TEST(RecordText, ASetMayReadFourTimesItsText) {
    // A run of one-word records reads about half as many times its text as it has records: 7 of them 3.7 times, 8 of
    // them 4.1 times.
    const struct {
        int records;
        bool taken;
    } cases[] = {{7, true}, {8, false}};
    for (const auto& c : cases) {
        const std::string text = RunOfRecords(c.records, "w", "w,N,4,0,0,1");
        RecordText records(text);
        size_t count = 0;
        EXPECT_EQ(
            records.ForEachRecordWithin(&CFixRuleInstanceSettings::FieldBytes, [&](const RecordFields&) { ++count; }),
            c.taken)
            << c.records;
        EXPECT_EQ(count, c.taken ? c.records + 1u : 0u);
    }
}

}  // namespace
}  // namespace VORNSDK

#include "rules/store/record_text.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_iterator.hpp"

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

}  // namespace
}  // namespace VORNSDK

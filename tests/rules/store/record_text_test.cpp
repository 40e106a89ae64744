#include "rules/store/record_text.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "kwb/text/header_iterator.hpp"

namespace VORNSDK {
namespace {

std::vector<std::string> RecordsOf(std::string_view text) {
    std::vector<std::string> records;
    RecordText(text).ForEachRecord([&](std::string_view record) { records.emplace_back(record); });
    return records;
}

// What the header reader gives for each record on its own.
std::vector<std::string> EachValueOf(std::string_view text) {
    std::vector<std::string> values;
    for (kwb::CHeaderIterator header(text); !header.AtEnd(); ++header) {
        if (header.HasName("x-prf-class")) values.push_back(header.GetValue());
    }
    return values;
}

TEST(RecordText, GivesEachRecordTheValueThatTheHeaderReaderGives) {
    const char* const texts[] = {
        "x-prf-class: a,b\r\nX-Prf-Class :\tc;\r\nx-prf-class: d; \t\r\nx-prf-class:e\r\n",
        "x-prf-class: a;\nother: b;\nx-prf-class:   c;\n  \t\nx-prf-class: d\n",
        "other: a;\nx-prf-class: b;\n\tfolded\r\n x-prf-class: not a header\nx-prf-class: c;\n",
        "x-prf-class:;\nx-prf-class:\nx-prf-class: ;\r\n\r\nx-prf-class: after the end\n",
        "x-prf-class: a\r\r;\nx-prf-class: b\rc;\nx-prf-class: d;",
        "x-prf-class:   \n x-prf-class: e;\nx-prf-classes: f;\nx-prf-class: g",
    };
    for (const char* text : texts) EXPECT_EQ(RecordsOf(text), EachValueOf(text)) << text;
}

TEST(RecordText, AFileOfRecordsThatRunOnCostsAboutItsSize) {
    std::string text;
    for (int i = 0; i < 2'000; ++i)
        text += "x-prf-class: F" + std::to_string(i) + ",N" + std::to_string(i) + ",4,0,0,1;\r\n";
    RecordText records(text);
    size_t count = 0;
    size_t lastLength = 0;
    records.ForEachRecord([&](std::string_view record) {
        ++count;
        lastLength = record.size();
    });
    EXPECT_EQ(count, 2'000u);
    EXPECT_EQ(lastLength, std::string_view("F1999,N1999,4,0,0,1;").size());
    // Each record unfolded on its own would come to about a thousand times the text.
    EXPECT_LT(records.BytesUnfolded(), 2 * text.size());
}

}  // namespace
}  // namespace VORNSDK

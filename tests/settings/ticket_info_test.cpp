#include "settings/ticket_info.hpp"

#include <gmock/gmock.h>

#include <set>

#include "kwb/base/base64.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {
namespace {

// Field n holds n wherever it can.
std::string FirstFields(size_t count) {
    const std::vector<std::string> fields = {"00000001", "5A5A0001", "-3",
                                             "FFFFFFFF", "5",        " 6",
                                             "7",        "0",        "9",
                                             "a",        "B",        " ",
                                             "D",        "0",        "F",
                                             "10",       "11",       "eighteen;" + std::string(18, ' '),
                                             "13",       "14",       "twenty-one   \t ",
                                             "16",       "17",       "0018",
                                             "19",       "1A",       "1B",
                                             "1C",       "1D",       "thirty" + std::string(214, ' '),
                                             "8000001F", "32"};
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ";") + fields[i];
    return text;
}

auto Parse(const std::string& decoded) { return CTicketInfo::Parse(kwb::Base64Encode(decoded)); }

std::vector<int64_t> Numbers(const CTicketInfo& ticket) {
    std::vector<int64_t> numbers;
    for (size_t position = 3; position <= 32; ++position) numbers.push_back(ticket.Number(position));
    return numbers;
}

bool IsAccepted(const std::string& decoded) {
    try {
        Parse(decoded);
        return true;
    } catch (const reqio_exception& error) {
        EXPECT_EQ(error.Code(), 517);
        EXPECT_EQ(error.Text(), "Invalid ticket");
        return false;
    }
}

TEST(TicketInfo, ReadsAllFields) {
    const auto ticket = Parse(FirstFields(32));
    EXPECT_EQ(Numbers(*ticket),
              (std::vector<int64_t>{-3, -1, 5,  6, 7,  0,  9,  10, 11, 1,  13, 0,  15, 16,         17,
                                    0,  19, 20, 0, 22, 23, 24, 25, 26, 27, 28, 29, 0,  0x8000001F, 32}));
    EXPECT_EQ(ticket->Text(18), "eighteen;" + std::string(18, ' '));
    EXPECT_EQ(ticket->Text(21), "twenty-one");
    EXPECT_EQ(ticket->Text(30), "thirty");
}

TEST(TicketInfo, AShortTicketHasTheDefaultsEvenInARecycledRecord) {
    Parse(FirstFields(32));
    const auto ticket = CTicketInfo::Parse("MTs1QTVBMDAwMTszOzQ=");  // "1;5A5A0001;3;4"
    EXPECT_EQ(Numbers(*ticket),
              (std::vector<int64_t>{3, 4, 0xFFFFFFFF, 0xFFFFFFFF, 9, 1, 100, 100, 0, 1, 0xFFFF, 1, 0, 0, 0,
                                    0, 0, 0,          0,          0, 0, 128, 0,   0, 0, 0,      0, 0, 0, 0}));
    EXPECT_EQ(ticket->Text(30), "");
}

TEST(TicketInfo, NeedsAnIssuedLengthAndTheMarker) {
    const std::set<size_t> refused = {0, 1, 2, 3, 5, 6, 7, 9, 12, 13, 14, 20, 27, 28};
    for (size_t count = 0; count <= 32; ++count) {
        EXPECT_EQ(IsAccepted(FirstFields(count)), !refused.contains(count)) << count;
    }
    EXPECT_FALSE(IsAccepted("1;5A5A0002;3;4"));
    EXPECT_FALSE(IsAccepted("123456789;5A5A0001;3;4"));
    EXPECT_TRUE(IsAccepted("1;5A5A0001;3;4;not hexadecimal;6"));
}

}  // namespace
}  // namespace VORNSDK

#include "standins/center/login.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace standin {
namespace {

constexpr uint32_t kTicketMarker = 0x5A5A0001;
constexpr int kCustomerId = 4711;

struct DefaultSetting {
    const char* name;
    const char* value;
};

constexpr char kNoSizeLimits[] =
    "9999999,9999999,9999999,9999999,9999999,9999999,"
    "9999999,9999999,9999999,9999999,9999999,9999999";

// Pairs of sub-domain depth and path depth, where 99 stands for all.
constexpr char kUrlLadder[] = "99,99,99,4,99,3,99,2,99,1,99,0,2,0,1,0,0,0";

// Nothing here makes an engine download anything: the services that do are switched on by whoever serves their files.
constexpr DefaultSetting kDefaultSettings[] = {
    {"X-ShortSyncInterval", "5"},          {"X-LongSyncInterval", "60"},    {"X-ReportCountersEnabled", "1"},
    {"X-ReportCountersIntervalMin", "20"}, {"X-Backoff-Enabled", "1"},      {"X-EXT-SET-G1", "exe,scr,com,pif,bat"},
    {"X-EXT-SET-G2", "zip,rar,gz"},        {"X-EXT-SET-G3", "doc,xls,pdf"}, {"X-EXT-SET-G4", "js,vbs,htm,html"},
    {"X-ROW-GOOD", "000021113222"},        {"X-ROW-BULK", "211132223333"},  {"X-ROW-CONF", "322233333333"},
    {"X-MSIZE-GOOD", kNoSizeLimits},       {"X-MSIZE-BULK", kNoSizeLimits}, {"X-MSIZE-CONF", kNoSizeLimits},
    {"X-WebSec-Disassembles", kUrlLadder}, {"X-WebSec-Pending-TTL", "60"},  {"X-RuleSetMask", "1"},
    {"X-FixedRuleSetMask", "1"},           {"X-EvalRuleSetMask", "1"},      {"X-CompoundRuleSetMask", "1"},
};

std::string MintTicket(uint32_t serial, uint32_t lifetimeSeconds) {
    const uint32_t expiry = static_cast<uint32_t>(std::time(nullptr)) + lifetimeSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%08X;%08X;%d;%08X", serial, kTicketMarker, kCustomerId, expiry);
    return Base64(text);
}

}  // namespace

Login::Login(Center& center) : center_(center) {
    for (const auto& [name, value] : kDefaultSettings) Append(name, value);
    center.Handle(Op::Auth, [this](Call& call) { Authenticate(call); });
    center.Handle(Op::GetSettingsEx, [this](Call& call) {
        categories_.Write(call.out);
        call.out.Text16(JoinSettings());
    });
}

void Login::Set(const std::string& name, const std::string& value) {
    const auto lock = center_.Lock();
    const auto known = std::ranges::find(settings_, name, &Setting::name);
    (known != settings_.end() ? *known : settings_.emplace_back()) = {name, value};
}

void Login::Unset(const std::string& name) {
    const auto lock = center_.Lock();
    std::erase_if(settings_, [&](const Setting& setting) { return setting.name == name; });
}

void Login::Append(const std::string& name, const std::string& value) {
    const auto lock = center_.Lock();
    settings_.push_back({name, value});
}

std::string Login::SettingsText() const {
    const auto lock = center_.Lock();
    return JoinSettings();
}

void Login::SetCategories(CategorySettings categories) {
    const auto lock = center_.Lock();
    categories_ = std::move(categories);
}

void Login::SetTicketLifetime(uint32_t seconds) {
    const auto lock = center_.Lock();
    lifetimeSeconds_ = seconds;
}

void Login::SetTicket(std::string ticket) {
    const auto lock = center_.Lock();
    fixedTicket_ = std::move(ticket);
}

void Login::Authenticate(Call& call) {
    auto& fields = call.request.fields;
    fields["credential"] = call.in.Text16();
    fields["machineAddress"] = call.in.Text16();
    const std::string ticket = fixedTicket_.value_or(MintTicket(++ticketsIssued_, lifetimeSeconds_));
    fields["issuedTicket"] = ticket;
    call.out.Text16(ticket).U32(lifetimeSeconds_).Text16(std::string("parent: ") + kParent + "\r\n");
}

std::string Login::JoinSettings() const {
    std::string text;
    for (const auto& [name, value] : settings_) text += name + ": " + value + "\r\n";
    return text;
}

}  // namespace standin

#include "center/session.hpp"
#include "core/stats_collector.hpp"
#include "kwb/archive/gzip.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/text/header_block.hpp"
#include "vornsdk/exceptions.hpp"
#include "wire/primitives.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {
namespace {

struct RuleOpCodes {
    OpCode list;
    OpCode instance;
};

// In the order of RuleFamily.
constexpr RuleOpCodes kRuleOpCodes[] = {
    {OpCode::GetRuleSetList, OpCode::GetRuleInstance},
    {OpCode::GetFixRuleSetList, OpCode::GetFixRuleInstance},
    {OpCode::GetCompoundRuleSetList, OpCode::GetCompoundRuleInstance},
    {OpCode::GetEvalRuleSetList, OpCode::GetEvalRuleInstance},
};

const RuleOpCodes& OpCodesOf(RuleFamily family) { return kRuleOpCodes[static_cast<size_t>(family)]; }

auto TextRequestOP(OpCode code, std::string_view text) {
    return InlineRequestOP(code, [text](QVStream& stream) { WriteString16(stream, text); });
}

}  // namespace

std::string CSession::ClassifyIPEx(std::string_view query, CallerTexts texts) {
    if (texts.ticket == "") texts.ticket.reset();
    CStatsCollector& stats = owner_.GetStatsCollector();
    ++stats.ipRepTotalClassifyIpCenterRequests;
    try {
        const kwb::Clock::TimePoint start = kwb::Clock::Now();
        std::string answer = Ask(TextRequestOP(OpCode::ClassifyIP, query), ReadString16, {.texts = texts});
        stats.ipRepCenterRequestTime += static_cast<uint32_t>(kwb::Clock::Since(start).count());
        return answer;
    } catch (const CCommError&) {
        ++stats.ipRepCenterCommErrors;
        throw;
    } catch (const CException&) {
        ++stats.ipRepTotalClassifyIpErrors;
        throw;
    }
}

void CSession::ReportIP(std::string_view text) { Run({{TextRequestOP(OpCode::ReportIP, text)}}, {}); }

void CSession::Report2Center(const CenterReport& report) {
    const InlineRequestOP request(OpCode::Report2Center, [&](QVStream& stream) {
        WriteNetInt32(stream, report.kind);
        // The Center expects the second text first.
        WriteString32(stream, report.secondText);
        WriteString32(stream, report.firstText);
    });
    Run({{request}}, {});
}

void CSession::ReportFalseMessage(std::string_view message, FalseMessageKind kind, uint16_t value) {
    const InlineRequestOP request(OpCode::ReportFalseMessage, [&](QVStream& stream) {
        WriteNetByte(stream, static_cast<uint8_t>(kind));
        WriteNetUInt16(stream, value);
        WriteLengthPrefixedBlock(stream, message);
    });
    Run({{request}}, {.checks = Checks::None});
}

void CSession::CollectMessage(const MessageSample& sample) {
    if (sample.bytes.empty()) return;
    const InlineRequestOP request(OpCode::CollectMessage, [&](QVStream& stream) {
        WriteString16(stream, sample.senderIp);
        WriteString16(stream, sample.mailFrom);
        WriteNetInt32(stream, sample.value);
        WriteLengthPrefixedBlock(stream, kwb::KWBZipUtils::CompressBuffer(sample.bytes));
    });
    Run({{request}}, {.checks = Checks::None});
}

std::string CSession::GetAntiSpamCacheSyncPoint() {
    return Ask(BodilessRequestOP(OpCode::GetAntiSpamCacheSyncPoint), ReadString16, {});
}

std::string CSession::GetWebSecCacheSyncPoint() {
    return Ask(BodilessRequestOP(OpCode::GetWebSecCacheSyncPoint), ReadString16, {});
}

AntiSpamCacheDelta CSession::GetAntiSpamCacheDelta(std::string_view syncPoint) {
    return Ask(TextRequestOP(OpCode::GetAntiSpamCacheDelta, syncPoint), ReadAntiSpamCacheDelta,
               {.errorPrefix = "GetAntiSpamCacheDelta::"});
}

WebSecCacheDelta CSession::GetWebSecCacheDelta(std::string_view syncPoint) {
    return Ask(TextRequestOP(OpCode::GetWebSecCacheDelta, syncPoint), ReadWebSecCacheDelta,
               {.errorPrefix = "GetWebSecCacheDelta::"});
}

IpRepCacheDelta CSession::GetIpRepCacheDelta(std::string_view syncPoint) {
    return Ask(TextRequestOP(OpCode::GetIpRepCacheDelta, syncPoint), ReadIpRepCacheDelta,
               {.errorPrefix = "GetIpRepCacheDelta::"});
}

// A refusal must be thrown: as an empty list, it would make the rule engines delete their rule sets.
std::string CSession::GetRuleSetList(RuleFamily family) {
    return Ask(TextRequestOP(OpCodesOf(family).list, ""), ReadString32, {});
}

RuleInstanceReply CSession::GetRuleInstance(RuleFamily family, std::string_view key) {
    kwb::CHeaderBlock parameters;
    parameters.Append("key", key);
    ValueResponseOP reply(ReadRuleInstance);
    Run({{TextRequestOP(OpCodesOf(family).instance, parameters.Text()), &reply}}, {.checks = Checks::HeaderStatus});

    RuleInstanceReply instance = reply.Take();
    instance.status = reply.GetStatus();
    instance.statusText = reply.GetStatusText();
    return instance;
}

}  // namespace VORNSDK

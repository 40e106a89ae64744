#include "settings/ext/message_ex_settings.hpp"

#include <utility>

#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/host_numbers.hpp"
#include "settings/ext/ext_readers.hpp"

namespace VORNSDK {

namespace {

// The Center counts classes from 1. What it sends outside their range means "unknown".
void ReadNdrClass(const CExtKeys& keys, std::string_view key, int32_t& spamClass) {
    constexpr int32_t kClassCount = 5;
    constexpr int32_t kUnknownClass = 1;
    if (const auto id = keys.GetInt(key)) spamClass = *id >= 1 && *id <= kClassCount ? *id - 1 : kUnknownClass;
}

}  // namespace

ClassificationExSettings ReadClassificationEx(const CExtKeys& keys) {
    ClassificationExSettings settings;
    const KeyRow rows[] = {
        {"X-RPDEnabled", &settings.rpdEnabled},
        {"X-ExposeVtlVirus", &settings.exposeVtlVirus},
        {"X-Evaluation-Vod2Spam", &settings.evaluationVod2Spam},
        {"X-ShortCircuitThreshold", &settings.shortCircuitThreshold},
    };
    ReadKeys(keys, rows);
    return settings;
}

AnalysisExSettings ReadAnalysisEx(const CExtKeys& keys) {
    AnalysisExSettings settings;
    const KeyRow rows[] = {
        {"X-IPV6SenderIP-Masks", &settings.ipv6SenderIpMasks},
        {"X-MailPrefix", &settings.mailPrefix},
        {"X-ReplyToPrefixNew", &settings.replyToPrefix},
        {"X-ReportFullURL", &settings.reportFullUrl},
        {"X-SDF-Domains", &settings.sdfDomains},
        {"X-VOD-MaxFilesToExtractFromArchive", &settings.maxFilesToExtract},
        {"X-VOD-MaxLenToExtractFromEachArchivedFileInKb", &settings.maxKbToExtractPerFile},
    };
    ReadKeys(keys, rows);
    if (settings.reportFullUrl) ReadKey(keys, {"X-FullURLDisassemblies", &settings.fullUrlDisassemblies});

    for (const auto& field : kwb::CEscapedTokenList(keys.GetString("X-CONTENT-TYPES").value_or(""))) {
        auto [contentType, extension] = field.GetNameValue();
        settings.contentTypes.insert_or_assign(std::move(contentType), std::move(extension));
    }
    return settings;
}

NdrExSettings ReadNdrEx(const CExtKeys& keys) {
    NdrExSettings settings;
    const KeyRow rows[] = {
        {"X-NDR2-Enabled", &settings.ndr2Enabled},
        {"X-NDR2-MsgId-Enabled", &settings.msgIdEnabled},
        {"X-IsNDRClassID-Enabled", &settings.isNdrClassEnabled},
    };
    ReadKeys(keys, rows);
    if (settings.ndr2Enabled) {
        const KeyRow ndr2Rows[] = {
            {"X-NDR2-Prefix", &settings.prefix},
            {"X-NDR2-ADD", &settings.add},
        };
        ReadKeys(keys, ndr2Rows);
        ReadNdrClass(keys, "X-NDR2-TrueClassID", settings.trueClass);
        ReadNdrClass(keys, "X-NDR2-FalseClassID", settings.falseClass);
    }
    if (settings.isNdrClassEnabled) ReadNdrClass(keys, "X-IsNDRClassID", settings.isNdrClass);
    return settings;
}

OutboundExSettings ReadOutboundEx(const CExtKeys& keys) {
    OutboundExSettings settings;
    const KeyRow rows[] = {
        {"X-OutboundSpam-Enabled", &settings.enabled},
        {"X-OutboundSpam-DisableLocalRPD", &settings.disableLocalRpd},
        {"X-OutboundSpam-LocalRPDThreshold", &settings.localRpdThreshold},
        {"X-OutboundSpam-LocalRPDWindows", &settings.localRpdWindows},
        {"X-OutboundSpam-LocalRPDWindowSize", &settings.localRpdWindowSize},
        {"X-OSReportCountersEnabled", &settings.reportCountersEnabled},
    };
    ReadKeys(keys, rows);
    if (settings.enabled) {
        settings.sampleUrls = kwb::SplitTrimmedList(keys.GetString("X-Outbound-SampleURLs").value_or(""));
    }
    return settings;
}

IpReputationExSettings ReadIpReputationEx(const CExtKeys& keys) {
    IpReputationExSettings settings;
    settings.rblEnabled = keys.GetBool("X-QVIPRepRBLEnabled").value_or(false);
    if (settings.rblEnabled) {
        settings.tagScores = ParseTagScores(keys.GetString("X-QVIPRepRBL_Tags").value_or(""), ExtraBlanks::PartOfName);
    }
    return settings;
}

}  // namespace VORNSDK
